#include "reminders/ChatPayload.h"

#include <nlohmann/json.hpp>

namespace rotamint {

std::optional<ChatFormat> chatFormatNamed(std::string_view name) {
    if (name == "slack") return ChatFormat::Slack;
    if (name == "teams") return ChatFormat::Teams;
    if (name == "googlechat") return ChatFormat::GoogleChat;
    if (name == "text") return ChatFormat::Text;
    return std::nullopt;
}

namespace {

nlohmann::json textBlock(const std::string& text, bool heading = false) {
    nlohmann::json b = {{"type", "TextBlock"}, {"text", text}, {"wrap", true}};
    if (heading) b["weight"] = "Bolder";
    return b;
}

// Teams' cards read their text as Markdown: a line that starts with "- " or a digit and a dot
// would become a list, and * or _ would change the emphasis. The names are shown as typed.
std::string cardText(const std::string& s) {
    std::string out;
    for (const char c : s) {
        if (c == '\\' || c == '*' || c == '_' || c == '[' || c == ']' || c == '`' || c == '#' || c == '<' || c == '>')
            out += '\\';
        out += c;
    }
    return out;
}

// Slack reads &, < and > in "text" as the start of its own markup (links, mentions); its
// documentation asks for these three to be escaped and nothing else.
std::string slackText(const std::string& s) {
    std::string out;
    for (const char c : s) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

nlohmann::json adaptiveCard(const DayReminder& day) {
    nlohmann::json body = nlohmann::json::array();
    nlohmann::json head = textBlock(cardText(reminderDayText(day) + "の当番"), true);
    head["size"] = "Medium";
    body.push_back(head);
    if (day.empty()) body.push_back(textBlock("当番はありません。"));
    for (const ReminderGroup& g : day.groups) {
        nlohmann::json heading = textBlock(cardText(g.title), true);
        heading["spacing"] = "Medium";
        body.push_back(heading);
        for (const ReminderDuty& d : g.duties) {
            std::string line = d.duty + ": " + d.team;
            if (!d.serving.empty()) {
                line += " — ";
                for (size_t i = 0; i < d.serving.size(); ++i) line += (i ? "、" : "") + d.serving[i].text;
            }
            body.push_back(textBlock(cardText(line)));
        }
    }
    const nlohmann::json card = {{"$schema", "http://adaptivecards.io/schemas/adaptive-card.json"},
                                 {"type", "AdaptiveCard"},
                                 {"version", "1.4"},
                                 {"body", body}};
    return {{"type", "message"},
            {"attachments",
             nlohmann::json::array({{{"contentType", "application/vnd.microsoft.card.adaptive"},
                                     {"contentUrl", nullptr},
                                     {"content", card}}})}};
}

}  // namespace

ChatPayload chatPayload(const DayReminder& day, ChatFormat format) {
    switch (format) {
        case ChatFormat::Slack:
            return {"application/json", nlohmann::json{{"text", slackText(reminderText(day))}}.dump(2)};
        case ChatFormat::GoogleChat:
            return {"application/json; charset=UTF-8", nlohmann::json{{"text", reminderText(day)}}.dump(2)};
        case ChatFormat::Teams:
            return {"application/json", adaptiveCard(day).dump(2)};
        case ChatFormat::Text:
            break;
    }
    return {"text/plain; charset=UTF-8", reminderText(day)};
}

}  // namespace rotamint

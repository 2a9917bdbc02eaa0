#pragma once
// The body of one webhook POST for a reminder, in the form a chat service's incoming webhook
// takes:
//   Slack      {"text": …}: Slack, Mattermost and Rocket.Chat read the same field
//   GoogleChat {"text": …}, sent as JSON with the charset Google Chat asks for
//   Teams      an Adaptive Card in a "message" (what Teams' workflow webhooks take)
//   Text       the plain text itself
#include <optional>
#include <string>
#include <string_view>

#include "reminders/Reminder.h"

namespace rotamint {

enum class ChatFormat { Slack, Teams, GoogleChat, Text };

// "slack", "teams", "googlechat", "text"; nullopt for another word.
std::optional<ChatFormat> chatFormatNamed(std::string_view name);

struct ChatPayload {
    std::string contentType;
    std::string body;  // UTF-8
};
ChatPayload chatPayload(const DayReminder& day, ChatFormat format);

}  // namespace rotamint

// The board's answers without a socket: the routes, the validators, the cache, the token and the
// snapshot's rules, against a copy of the example folder.
#include "Board.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "text/Codec.h"

namespace rotamint::board {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Binary mode keeps CR, LF and Shift_JIS bytes as they are on disk, which the edits and
// comparisons below rely on. A file that cannot be opened reads as an empty string, not as a
// failure.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The stream is a temporary, so the file is closed and its bytes handed over before the next
// statement runs. It writes in place; a test that needs a running board to notice a whole new file
// goes through rewrite().
void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Every entry of a folder with its bytes: what "untouched" means.
std::map<std::string, std::string> listing(const fs::path& dir) {
    // Keyed by name, so two listings compare with == whatever order the directory gives. File
    // times are not part of the comparison.
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir)) files[e.path().filename().string()] = readFile(e.path());
    return files;
}

// Gives each test its own copy of the example folder and a board whose two clocks stand still
// until the test moves them. A test first prepares the files, then calls board(), then asks
// through get(); get() dereferences board_, which is null until board() has run.
class BoardTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test processes running side by side out of each
        // other's folders.
        dir_ = fs::temp_directory_path() / ("rotamint-board-test-" + std::to_string(::getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        // A killed run may have left a folder under the same name, since process ids are reused;
        // its files must not mix with the fresh copy.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        data_ = dir_ / "TobanData";
        // Without the recursive option this creates data_ and copies the files directly in the
        // example folder, but no subfolders.
        fs::copy(ROTAMINT_EXAMPLES, data_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    Board& board(std::string token = {}) {
        // The calendar clock is fixed at 2026-04-01 10:00:00, so answers that depend on today do
        // not change with the day the tests run. The second clock reads steady_ through this, so
        // secondPasses() also acts on a board already made. A second call replaces the board and
        // leaves earlier references to it dangling.
        board_ = std::make_unique<Board>(BoardOptions{data_, std::move(token), {}}, [] {
            return DateTime{Date::fromCivil(2026, 4, 1), 10, 0, 0};
        }, [this] { return steady_; });
        return *board_;
    }
    BoardAnswer get(const std::string& target, std::string ifNoneMatch = {}, std::string ifModifiedSince = {}) {
        // The host given here is the one PageLinksCarryTheTokenAndTheHost expects to find in the
        // webcal link. Tests that need another method or host call answer() themselves.
        return board_->answer({"GET", target, std::move(ifNoneMatch), std::move(ifModifiedSince), "board.test:8080", {}});
    }
    // The next look at the folder is due (the board looks at most once a second).
    void secondPasses() { steady_ += std::chrono::seconds(2); }
    // A change of a file that the board must notice: new bytes and a new time.
    void rewrite(const std::string& name, const std::string& bytes) {
        // The bytes go to a side file that is then renamed over the real name, so there is no
        // moment with a half-written file, and no .edit file stays behind. The clock moves last,
        // so the next request finds the new file and a look that is due.
        const fs::path tmp = data_ / (name + ".edit");
        writeFile(tmp, bytes);
        fs::rename(tmp, data_ / name);
        secondPasses();
    }

    // The board's folder lies one level inside the scratch folder, which leaves room beside it to
    // move it away and back, as AMissingFolderIs503UntilItAppears does.
    fs::path dir_, data_;
    // Moves only in secondPasses(), so requests without that call between them happen at the same
    // instant for the board, however slow the machine is.
    std::chrono::steady_clock::time_point steady_{std::chrono::hours(1)};
    // Declared last and so destroyed first: the board's clock reads steady_, which must outlive
    // it.
    std::unique_ptr<Board> board_;
};

// Members count from 1 and groups from 0, hence /feeds/members/0.ics is 404 while
// /feeds/groups/0.ics is 200. Broken escapes, bytes that are not UTF-8 and a NUL give 400;
// well-formed text that names nothing gives 404. A month that does not exist is 404 as part of a
// path (/groups/0/2026-13), but a bad date in the query is 400.
TEST_F(BoardTest, RoutesAnswerWithStatusAndType) {
    board();
    const std::string ics = "text/calendar; charset=utf-8", js = "application/json; charset=utf-8",
                      html = "text/html; charset=utf-8";
    const struct {
        std::string target;
        int status;
        std::string type;
    } cases[] = {
        {"/feeds/members/1.ics", 200, ics},
        {"/feeds/members/0001.ics", 200, ics},
        {"/feeds/members/%E4%BD%90%E8%97%A4%20%E5%A4%AA%E9%83%8E.ics", 200, ics},  // 佐藤 太郎
        {"/feeds/members/%E4%BD%90%E8%97%A4%E5%A4%AA%E9%83%8E.ics", 200, ics},     // without the space
        {"/feeds/members/%E4%BD%90%E8%97%A4%E3%80%80%E5%A4%AA%E9%83%8E.ics", 200, ics},  // a full-width space
        {"/feeds/members/0.ics", 404, js},
        {"/feeds/members/99999.ics", 404, js},
        {"/feeds/members/nobody.ics", 404, js},
        {"/feeds/members/%F0%9F%98%80.ics", 404, js},  // no Shift_JIS form: names no one
        {"/feeds/members/1", 404, js},
        {"/feeds/groups/0.ics", 200, ics},
        {"/feeds/groups/%E6%8E%83%E9%99%A4%E5%BD%93%E7%95%AA.ics", 200, ics},  // 掃除当番
        {"/feeds/groups/55.ics", 404, js},
        {"/feeds/all.ics", 200, ics},
        {"/api/on-duty", 200, js},
        {"/api/on-duty?date=2026-04-02", 200, js},
        {"/api/on-duty?date=2026-13-01", 400, js},
        {"/api/members/1", 200, js},
        {"/api/members/1?from=2026-04-01&to=2026-04-30", 200, js},
        {"/api/members/1?from=2026-04-30&to=2026-04-01", 400, js},
        {"/api/members/1?from=2000-01-01&to=2030-01-01", 400, js},
        {"/api/members/42", 404, js},
        {"/api/groups", 200, js},
        {"/api/status", 200, js},
        {"/", 200, html},
        {"/?date=2026-04-02&group=1", 200, html},
        {"/?group=77", 404, js},
        {"/members", 200, html},
        {"/members/3", 200, html},
        {"/members/3?from=2026-05-01", 200, html},
        {"/members/77", 404, js},
        {"/groups", 200, html},
        {"/groups/0/2026-04", 200, html},
        {"/groups/0/2026-04?all=1", 200, html},
        {"/groups/0/2026-4", 404, js},
        {"/groups/0/2026-13", 404, js},
        {"/groups/9/2026-04", 404, js},
        {"/board", 200, html},
        {"/board?group=0,1&refresh=60", 200, html},
        {"/board?refresh=soon", 400, js},
        {"/feeds", 404, js},
        {"/feeds/../api/groups", 404, js},
        {"/feeds/%2e%2e/api/groups", 404, js},
        {"/feeds/members/%2e%2e%2f%2e%2e%2fmember.txt", 404, js},
        {"/TobanData/member.txt", 404, js},
        {"/feeds/members/%zz.ics", 400, js},
        {"/feeds/members/%FF%FE.ics", 400, js},
        {"/feeds/members/a%00b.ics", 400, js},
        {"/api/on-duty?date=%FF", 400, js},
    };
    // Errors are held to the same rules as good answers: they carry a tag, and their body is JSON
    // with an "error" entry even where the route would have been a page, as for /?group=77.
    for (const auto& c : cases) {
        const BoardAnswer a = get(c.target);
        EXPECT_EQ(a.status, c.status) << c.target << "\n" << *a.body;
        EXPECT_EQ(a.contentType, c.type) << c.target;
        EXPECT_FALSE(a.etag.empty()) << c.target;
        if (c.type == js) {
            EXPECT_TRUE(json::accept(*a.body)) << c.target;
        }
        if (c.status >= 400) {
            EXPECT_TRUE(json::parse(*a.body).contains("error")) << c.target;
        }
    }
    // Every way of naming a member gives the same feed.
    EXPECT_EQ(*get("/feeds/members/1.ics").body,
              *get("/feeds/members/%E4%BD%90%E8%97%A4%E5%A4%AA%E9%83%8E.ics").body);
    EXPECT_EQ(*get("/feeds/groups/0.ics").body, *get("/feeds/groups/%E6%8E%83%E9%99%A4%E5%BD%93%E7%95%AA.ics").body);
}

TEST_F(BoardTest, OnlyGetAndHead) {
    board();
    for (const char* method : {"POST", "PUT", "DELETE", "PATCH", "OPTIONS"}) {
        // The request's fields are filled by position: method, target, If-None-Match,
        // If-Modified-Since, host and one more left empty here.
        const BoardAnswer a = board_->answer({method, "/api/groups", {}, {}, {}, {}});
        EXPECT_EQ(a.status, 405) << method;
        // HTTP wants a 405 to name the methods that are allowed.
        EXPECT_EQ(a.allow, "GET, HEAD");
    }
    EXPECT_EQ(board_->answer({"HEAD", "/api/groups", {}, {}, {}, {}}).status, 200);
    // At this level HEAD is answered with the full body of GET, so a test can compare the two
    // directly.
    EXPECT_EQ(*board_->answer({"HEAD", "/api/groups", {}, {}, {}, {}}).body, *get("/api/groups").body);
}

TEST_F(BoardTest, ValidatorsGive304) {
    board();
    // The tag and the date of a plain answer feed the table below, so the rows do not depend on
    // the example data.
    const BoardAnswer first = get("/feeds/members/2.ics");
    ASSERT_EQ(first.status, 200);
    EXPECT_FALSE(first.lastModified.empty());
    // The tag may stand in a list, carry the weak mark W/ or be the star, and still give 304. With
    // no tag sent the date decides: the answer's own date gives 304, one from 1970 gives 200, and
    // text that is no date counts as none. In the last row the tag misses and the matching date is
    // not consulted.
    const struct {
        std::string ifNoneMatch, ifModifiedSince;
        int status;
    } cases[] = {
        {first.etag, "", 304},
        {"\"x\", " + first.etag, "", 304},
        {"W/" + first.etag, "", 304},
        {"*", "", 304},
        {"\"x\"", "", 200},
        {"", first.lastModified, 304},
        {"", "Thu, 01 Jan 1970 00:00:00 GMT", 200},
        {"", "not a date", 200},
        {"\"x\"", first.lastModified, 200},  // the tag decides when there is one
    };
    for (const auto& c : cases) {
        const BoardAnswer a = get("/feeds/members/2.ics", c.ifNoneMatch, c.ifModifiedSince);
        EXPECT_EQ(a.status, c.status) << c.ifNoneMatch << " | " << c.ifModifiedSince;
        // A 304 repeats the tag, so the client knows which stored copy it may go on using.
        EXPECT_EQ(a.etag, first.etag);
        if (a.status == 304) {
            // The body is an empty string, not a null pointer; the tests dereference it without a
            // check.
            EXPECT_TRUE(a.body->empty());
        }
    }
    // An error is never "not modified".
    EXPECT_EQ(get("/feeds/members/42.ics", "*").status, 404);
}

TEST_F(BoardTest, AnswersAreCachedUntilTheFolderChanges) {
    board();
    const BoardAnswer a = get("/feeds/members/1.ics"), b = get("/feeds/members/1.ics");
    // Compares the pointers and not the texts: equal text made twice would fail here.
    EXPECT_EQ(a.body.get(), b.body.get()) << "made once for the snapshot";
    // The member's name is in every event's description.
    const std::string members = readFile(data_ / "member.txt");
    std::string renamed = members;
    // Replaces everything before the first CR, which is the first member's name, and leaves the
    // other lines alone. Without a CR in the file the whole text would be replaced.
    renamed.replace(0, renamed.find('\r'), sj("佐藤 次郎"));
    rewrite("member.txt", renamed);
    const BoardAnswer c = get("/feeds/members/1.ics");
    EXPECT_NE(c.etag, a.etag);
    EXPECT_NE(c.body->find(toUtf8(sj("佐藤 次郎"))), std::string::npos);
    // Back to the old bytes: the old text and the old tag again, though the files' times moved.
    rewrite("member.txt", members);
    const BoardAnswer d = get("/feeds/members/1.ics");
    EXPECT_EQ(d.etag, a.etag);
    EXPECT_EQ(*d.body, *a.body);
    // The version counts the snapshots taken, not the different contents: 1 for the first load, 2
    // for the new name, 3 for the old bytes coming back, though the feed and its tag equal those
    // of version 1.
    EXPECT_EQ(json::parse(*get("/api/status").body)["version"], 3);
}

TEST_F(BoardTest, TheFolderIsLookedAtAtMostOnceASecond) {
    board();
    const BoardAnswer a = get("/api/groups");
    const std::string groups = readFile(data_ / "toban.txt");
    // Done by hand because rewrite() would also move the clock, and the point is a request before
    // the second is over. The added empty line changes the file's bytes but not the groups it
    // holds.
    writeFile(data_ / "toban.txt.edit", groups + "\r\n");
    fs::rename(data_ / "toban.txt.edit", data_ / "toban.txt");
    // Within the second: still the old snapshot.
    EXPECT_EQ(json::parse(*get("/api/status").body)["version"], 1);
    secondPasses();
    EXPECT_EQ(json::parse(*get("/api/status").body)["version"], 2);
    // The tag follows the text of the answer, so a new snapshot with the same groups still lets
    // clients keep their copy.
    EXPECT_EQ(get("/api/groups").etag, a.etag) << "the same groups, the same text";
}

TEST_F(BoardTest, ASaveInProgressKeepsTheOldSnapshot) {
    board();
    const BoardAnswer a = get("/feeds/members/1.ics");
    const std::string members = readFile(data_ / "member.txt");
    std::string renamed = members;
    renamed.replace(0, renamed.find('\r'), sj("佐藤 次郎"));
    // The record goes in before the changed member file, so the folder is never seen with the new
    // name and no sign of a save. Its mere presence has to hold the board back, for the text in it
    // is no real record.
    writeFile(data_ / "save.commit", "half a commit record");
    rewrite("member.txt", renamed);
    const BoardAnswer during = get("/feeds/members/1.ics");
    EXPECT_EQ(during.status, 200);
    EXPECT_EQ(during.etag, a.etag) << "never a mix: the old state until the save is over";
    // The feed keeps answering 200, so the status is where the reader learns that the data is held
    // back and why.
    const json status = json::parse(*get("/api/status").body);
    EXPECT_EQ(status["version"], 1);
    EXPECT_NE(status["problem"].get<std::string>().find("save"), std::string::npos) << status.dump();
    // With the record gone the save counts as over. The clock must move as well, or the board
    // would not look at the folder again yet.
    fs::remove(data_ / "save.commit");
    secondPasses();
    EXPECT_NE(get("/feeds/members/1.ics").etag, a.etag);
    EXPECT_TRUE(json::parse(*get("/api/status").body)["problem"].is_null());
}

TEST_F(BoardTest, AFailedLoadKeepsTheOldSnapshotAndSaysWhy) {
    board();
    const BoardAnswer a = get("/api/groups");
    // Both files are bad by the time of the next request, and rewrite() has moved the clock, so
    // that request does try to load. The version staying at 1 shows that nothing of the failed
    // load was taken over.
    rewrite("toban.txt", "[タイトル]");  // not Shift_JIS text a load keeps
    rewrite("calender.txt", "not a calendar\r\n");
    EXPECT_EQ(get("/api/groups").etag, a.etag);
    const json status = json::parse(*get("/api/status").body);
    EXPECT_EQ(status["version"], 1);
    EXPECT_FALSE(status["problem"].is_null()) << status.dump();
}

TEST_F(BoardTest, AMissingFolderIs503UntilItAppears) {
    // Moved away before the board is made, so there is no earlier snapshot to fall back on. That
    // is the difference from a failed reload, which goes on answering 200 with old data.
    fs::rename(data_, dir_ / "elsewhere");
    board();
    EXPECT_EQ(get("/feeds/members/1.ics").status, 503);
    const BoardAnswer status = get("/api/status");
    // The status is 503 too, so a monitor that reads only the code notices, yet it still has a
    // JSON body that names the problem.
    EXPECT_EQ(status.status, 503);
    EXPECT_NE(json::parse(*status.body)["problem"].get<std::string>().find("missing"), std::string::npos);
    fs::rename(dir_ / "elsewhere", data_);
    secondPasses();
    EXPECT_EQ(get("/feeds/members/1.ics").status, 200);
    EXPECT_EQ(get("/api/status").status, 200);
}

TEST_F(BoardTest, TheTokenIsTheFirstSegment) {
    const std::string token = "0123456789abcdef0123456789abcdef";
    board(token);
    // The near misses are a token one character short, one character long, and of the right length
    // with a wrong last character. The prefix is taken off once only, so a doubled one is an
    // unknown path, and the token with nothing after it is no page either.
    const struct {
        std::string target;
        int status;
    } cases[] = {
        {"/t/" + token + "/api/groups", 200},
        {"/t/" + token + "/feeds/members/1.ics", 200},
        {"/t/" + token + "/api/status", 200},
        {"/api/groups", 404},
        {"/api/status", 404},
        {"/t/" + token, 404},
        {"/t/" + token.substr(0, 31) + "/api/groups", 404},
        {"/t/" + token + "0/api/groups", 404},
        {"/t/" + token.substr(0, 31) + "E/api/groups", 404},
        {"/t//api/groups", 404},
        {"/t/" + token + "/t/" + token + "/api/groups", 404},
    };
    for (const auto& c : cases) EXPECT_EQ(get(c.target).status, c.status) << c.target;
    // A wrong token and an unknown path read the same.
    EXPECT_EQ(*get("/t/wrong/api/groups").body, *get("/t/" + token + "/nothing").body);
    // A wrong method is not told apart from a wrong token either.
    EXPECT_EQ(board_->answer({"POST", "/t/wrong/api/groups", {}, {}, {}, {}}).status, 404);
    // Only with the right token does the method matter: the token is judged first, and the same
    // POST gives 404 or 405 by it.
    EXPECT_EQ(board_->answer({"POST", "/t/" + token + "/api/groups", {}, {}, {}, {}}).status, 405);
    // Three places where the token could slip into a log: repeated in the query, as the whole rest
    // of the path, and behind a doubled slash that does not match the usual prefix.
    for (const std::string& target : {"/t/" + token + "/api/groups?x=" + token, "/t/" + token, "//t/" + token + "/x"}) {
        EXPECT_EQ(board_->loggedPath(target).find(token), std::string::npos) << target;
    }
}

TEST_F(BoardTest, NothingTheBoardDoesWritesToTheFolder) {
    // What a killed save leaves: a commit record and temporaries; the board must leave them be.
    writeFile(data_ / "save.commit", "member.txt.tmp-1\n");
    writeFile(data_ / "member.txt.tmp-1", "half");
    writeFile(data_ / "toban.txt.~rotamint-tmp", "half");
    // Taken after the leftovers are planted, so removing or completing them would show as a
    // difference just as a new file would.
    const auto before = listing(data_);
    board();
    for (const char* target : {"/feeds/members/1.ics", "/feeds/all.ics", "/api/on-duty", "/api/groups", "/api/status",
                               "/api/members/3", "/feeds/../member.txt"}) {
        // Even /feeds/../member.txt gives 503 here and not 404: without a snapshot the missing
        // state is reported before the route is judged.
        EXPECT_EQ(get(target).status, 503) << target;  // no complete state yet
        // Makes a fresh look at the folder due for each request, so every target gets its chance
        // to touch the files.
        secondPasses();
    }
    EXPECT_EQ(listing(data_), before);
    // Only the record blocks loading; the two temporaries stay, and the load must succeed beside
    // them and leave them there.
    fs::remove(data_ / "save.commit");
    secondPasses();
    EXPECT_EQ(get("/feeds/members/1.ics").status, 200);
    auto after = listing(data_);
    auto expected = before;
    // The one difference allowed is the file the test itself removed.
    expected.erase("save.commit");
    EXPECT_EQ(after, expected);
}

TEST_F(BoardTest, PagesShowStoredTextAsText) {
    // A member and a group title made of what HTML would take for markup.
    const std::string hostile = "<script>alert('x')</script> & \"%41";
    std::string members = readFile(data_ / "member.txt");
    members.replace(0, members.find('\r'), hostile);
    writeFile(data_ / "member.txt", members);
    std::string groups = readFile(data_ / "toban.txt");
    const std::string title = sj("掃除当番");
    // If the example data had no such title, find would give npos and replace would throw, so the
    // test cannot pass without the hostile title in place.
    groups.replace(groups.find(title), title.size(), "<b>&amp;'\"</b>");
    writeFile(data_ / "toban.txt", groups);
    board();
    for (const char* target : {"/", "/?date=2026-04-02", "/members", "/members/1", "/groups", "/groups/0/2026-04",
                               "/board"}) {
        const BoardAnswer a = get(target);
        ASSERT_EQ(a.status, 200) << target << *a.body;
        // This search works because the pages have no script and no b element of their own; adding
        // either to a page breaks the test without any stored text getting through.
        EXPECT_EQ(a.body->find("<script"), std::string::npos) << target;
        EXPECT_EQ(a.body->find("<b>"), std::string::npos) << target;
        const bool hasMember = a.body->find("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;%41") != std::string::npos;
        // The stored title already contains &amp; and must come out as &amp;amp; since text that
        // looks escaped is escaped again like any other.
        const bool hasTitle = a.body->find("&lt;b&gt;&amp;amp;&#39;&quot;&lt;/b&gt;") != std::string::npos;
        // Either one is enough, because not every page shows both a member's name and a group's
        // title.
        EXPECT_TRUE(hasMember || hasTitle) << target;
    }
    // The feed's address on the member's page is percent-encoded, so no text can end the attribute.
    EXPECT_NE(get("/members/1").body->find("/feeds/members/%3Cscript%3Ealert%28%27x%27%29%3C%2Fscript%3E%20%26%20%22%2541.ics"),
              std::string::npos);
}

TEST_F(BoardTest, PageLinksCarryTheTokenAndTheHost) {
    const std::string token = "0123456789abcdef0123456789abcdef";
    board(token);
    const BoardAnswer day = get("/t/" + token + "/?date=2026-04-01");
    ASSERT_EQ(day.status, 200);
    EXPECT_NE(day.body->find("href=\"/t/" + token + "/?date=2026-04-02\""), std::string::npos) << "the next day";
    EXPECT_NE(day.body->find("href=\"/t/" + token + "/members\""), std::string::npos);
    const BoardAnswer member = get("/t/" + token + "/members/2");
    EXPECT_NE(member.body->find("webcal://board.test:8080/t/" + token + "/feeds/members/"), std::string::npos);
    EXPECT_NE(member.body->find("<svg"), std::string::npos) << "the QR code, inline";
    // A Host that is not a host name never reaches the page.
    const BoardAnswer odd = board_->answer({"GET", "/t/" + token + "/members/2", {}, {}, "x\"><script>", {}});
    EXPECT_EQ(odd.body->find("<script>"), std::string::npos);
}

TEST_F(BoardTest, OnDutyJsonHoldsTheLinesAndWhoServes) {
    board();
    const json j = json::parse(*get("/api/on-duty?date=2026-04-01").body);
    EXPECT_EQ(j["date"], "2026-04-01");
    // Stops here on an empty list, since the loop below would then check nothing and pass.
    ASSERT_FALSE(j["duties"].empty());
    for (const json& d : j["duties"]) {
        // The line is title, duty, team text and the members, tab-separated, as the structured fields say.
        std::string line = d["title"].get<std::string>() + "\t" + d["duty"].get<std::string>() + "\t" +
                           d["teamText"].get<std::string>();
        for (const json& m : d["members"]) line += "\t" + m.get<std::string>();
        EXPECT_EQ(d["line"], line);
    }
}

}  // namespace
}  // namespace rotamint::board

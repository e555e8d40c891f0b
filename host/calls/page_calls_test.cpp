// Page calls through the windowless shell: the check in its order, the services behind it, and the
// channel that carries calls and answers as requests of the own scheme.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "calls/channel.h"
#include "calls/unanswered_calls.h"
#include "services/dialog_service.h"
#include "services/file_system_service.h"
#include "services/shell_service.h"
#include "shell/own_origin.h"
#include "shell/testing/fake_shell.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Keeps ASCII letters, digits and -_.~, and writes every other byte as % plus two uppercase hex
// digits, high nibble first. '|' (0x7C) becomes "%7C" and '/' becomes "%2F", so a whole path fits
// in one header value.
std::string percent_encode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        }
    }
    return encoded;
}

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string rather
// than an error.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write_file(const fs::path& path, std::string_view text) {
    // Parent folders are created first, so a test can write into a folder that does not exist yet.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// An answer as one comparable text: "json:<value>", "bytes:<bytes>" or "error:<message>".
struct AnswerText {
    std::string operator()(const json& value) const { return "json:" + value.dump(); }
    std::string operator()(const std::vector<std::uint8_t>& bytes) const {
        // The bytes are copied unchanged into the text, so an answer of file contents compares
        // directly with the expected file text.
        return "bytes:" + std::string(bytes.begin(), bytes.end());
    }
    std::string operator()(const CallError& error) const { return "error:" + error.message; }
};

// Points the variables that the program's own folders come from into `home`.
void place_user_folders_in(const fs::path& home) {
#ifdef _WIN32
    // On Windows the program's roaming and local folders are taken from these two variables.
    _wputenv_s(L"APPDATA", (home / "AppData" / "Roaming").c_str());
    _wputenv_s(L"LOCALAPPDATA", (home / "AppData" / "Local").c_str());
#else
    setenv("HOME", home.c_str(), 1);
    // The XDG variables are cleared, so each folder falls back to the HOME set above rather than
    // to a value inherited from the environment running the tests.
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        unsetenv(variable);
#endif
}

// A shell built from the real context, with the program's folders in a fresh folder of its own.
class PageCalls : public testing::Test {
protected:
    void SetUp() override {
        // Joining the process id and the test name gives each test and each parallel run its own
        // folder.
        home_ = fs::temp_directory_path() / ("quillmere-calls-" + std::to_string(::getpid()) + "-" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
        // Anything an earlier, interrupted run left behind is removed first.
        fs::remove_all(home_);
        fs::create_directories(home_);
        // The folders are placed before the shell is built, so the folders it reports afterwards
        // lie under home_ and TearDown removes them.
        place_user_folders_in(home_);
        ShellBuilder builder;
        builder.register_service(make_dialog_service());
        builder.register_service(make_file_system_service());
        builder.register_service(make_shell_service());
        // An empty result means the build succeeded. Anything else stops the test here, before any
        // call is made.
        ASSERT_EQ(shell_.build(std::move(builder), build_application_context(make_asset_table())), std::nullopt);
        data_ = shell_.app_folders()->data;
        local_data_ = shell_.app_folders()->local_data;
        // outside_ is not one of the program's own folders; the tests use it for files that are
        // refused until picked in a dialog.
        outside_ = home_ / "Documents";
        fs::create_directories(outside_);
    }

    void TearDown() override { fs::remove_all(home_); }

    // Builds a call that passes the key, window and origin parts of the check: the shell's own
    // key, the main window and a page of the own origin. The arguments travel as a JSON body.
    PageCall call_of(std::string operation, const json& arguments = json::object()) const {
        PageCall call;
        call.operation = std::move(operation);
        call.key = shell_.page_call_key();
        call.window_label = "main";
        call.page_address = std::string(kOwnOrigin) + "/index.html";
        const std::string body = arguments.dump();
        call.body.assign(body.begin(), body.end());
        return call;
    }

    PageCall write_of(const fs::path& path, std::string_view bytes) const {
        // A raw-body write: the bytes are the body and the path goes percent-encoded in the "path"
        // header. This is the form the channel uses for octet-stream calls.
        PageCall call = call_of("plugin:fs|write_text_file");
        call.raw_body = true;
        call.headers["path"] = percent_encode(path.string());
        call.body.assign(bytes.begin(), bytes.end());
        return call;
    }

    // Delivers the call and pumps the main loop until it is answered (bounded).
    std::string answer_of(PageCall call) {
        // The answer and its mutex are shared with the callback, so the callback stays valid even
        // if it runs after the bounded pump below has given up and this frame is gone.
        auto answer = std::make_shared<std::optional<std::string>>();
        auto lock = std::make_shared<std::mutex>();
        shell_.deliver_page_call(std::move(call), [answer, lock](CallAnswer value) {
            std::lock_guard guard(*lock);
            *answer = std::visit(AnswerText{}, value);
        });
        // pump_until returns false when its bound runs out. A call that is never answered then
        // shows up as a failed comparison instead of a hang.
        const bool answered = shell_.pump_until([&] {
            std::lock_guard guard(*lock);
            return answer->has_value();
        });
        std::lock_guard guard(*lock);
        return answered ? **answer : "<no answer>";
    }

    std::string read_of(const fs::path& path) { return answer_of(call_of("plugin:fs|read_text_file", {{"path", path}})); }
    std::string write(const fs::path& path, std::string_view bytes) { return answer_of(write_of(path, bytes)); }

    // Picks `path` in the open dialog.
    std::string pick(const fs::path& path) {
        // The reply is queued before the dialog call, so the fake dialog returns `path` as if the
        // user had chosen it.
        shell_.reply_to_next_dialog(path.string());
        // Picking through the open dialog is how these tests grant the page access to a path
        // outside its scope.
        return answer_of(call_of("plugin:dialog|open", {{"options", {{"multiple", false}}}}));
    }

    FakeShell shell_;
    fs::path home_, data_, local_data_, outside_;
};

// One row of the check test. `change` breaks one part of an otherwise valid call after it is
// built, and `answer` is the exact AnswerText the call must get.
struct CheckCase {
    std::string what;
    std::function<void(PageCall&)> change;
    std::string operation;
    json arguments;
    std::string answer;
};

TEST_F(PageCalls, TheCheckRefusesInItsOrder) {
    // The file lies in the data folder, so the last row can read it once every step of the check
    // passes.
    write_file(data_ / "notes.md", "kept");
    const auto none = [](PageCall&) {};
    // The rows cover the origin, then the window, then whether the operation is granted, then
    // whether it exists, then its arguments, then its path. Each row is built to fail one of these
    // steps, so the refusal text it expects shows which step stopped it.
    const CheckCase cases[] = {
        {"remote page", [](PageCall& c) { c.page_address = "https://example.com/"; }, "plugin:fs|read_text_file",
         {{"path", (data_ / "notes.md").string()}}, "error:Command plugin:fs|read_text_file not allowed by ACL"},
        {"look-alike origin", [](PageCall& c) { c.page_address = std::string(kOwnOrigin) + ".example.com/"; },
         "plugin:app|name", json::object(), "error:Command plugin:app|name not allowed by ACL"},
        {"another window", [](PageCall& c) { c.window_label = "print"; }, "plugin:dialog|message",
         {{"message", "hi"}}, "error:Command plugin:dialog|message not allowed by ACL"},
        {"not granted", none, "plugin:fs|remove", {{"path", "/tmp/x"}}, "error:Command plugin:fs|remove not allowed by ACL"},
        {"not granted", none, "plugin:shell|execute", json::object(), "error:Command plugin:shell|execute not allowed by ACL"},
        {"not granted", none, "plugin:window|set_title", json::object(), "error:Command plugin:window|set_title not allowed by ACL"},
        {"no plugin form", none, "read_text_file", json::object(), "error:Command read_text_file not allowed by ACL"},
        {"granted, no such operation", none, "plugin:fs|exists", json::object(), "error:Command exists not found"},
        {"granted, no such service", none, "plugin:tray|new", json::object(), "error:Command plugin:tray|new not found"},
        {"granted, core query", none, "plugin:app|bundle_type", json::object(), "error:Command bundle_type not found"},
        {"app name", none, "plugin:app|name", json::object(), "json:\"Quillmere\""},
        {"app version", none, "plugin:app|version", json::object(), "json:\"1.0.0\""},
        {"app identifier", none, "plugin:app|identifier", json::object(), "json:\"com.quorvane.quillmere\""},
        {"missing argument", none, "plugin:fs|read_text_file", json::object(),
         "error:command read_text_file missing required key path"},
        {"missing argument", none, "plugin:dialog|message", json::object(),
         "error:command message missing required key message"},
        {"malformed argument", none, "plugin:fs|read_text_file", {{"path", 5}},
         "error:invalid args `path` for command `read_text_file`: invalid type: integer `5`, expected a string"},
        {"malformed argument", none, "plugin:shell|open", {{"path", nullptr}},
         "error:invalid args `path` for command `open`: invalid type: null, expected a string"},
        {"malformed options", none, "plugin:dialog|open", {{"options", {{"filters", "md"}}}},
         "error:invalid args `options` for command `open`: `filters`: invalid type: string \"md\", expected a sequence"},
        {"malformed options", none, "plugin:dialog|save", {{"options", true}},
         "error:invalid args `options` for command `save`: invalid type: boolean `true`, expected a map"},
        {"forbidden path", none, "plugin:fs|read_text_file", {{"path", "/etc/hostname"}}, "error:forbidden path: /etc/hostname"},
        {"own data folder", none, "plugin:fs|read_text_file", {{"path", (data_ / "notes.md").string()}}, "bytes:kept"},
    };
    // Each row gets a fresh call with the right key before `change` runs, so one row's change
    // never carries into the next.
    for (const auto& [what, change, operation, arguments, expected] : cases) {
        PageCall call = call_of(operation, arguments);
        change(call);
        EXPECT_EQ(answer_of(std::move(call)), expected) << what << ": " << operation << " " << arguments.dump();
    }
}

TEST_F(PageCalls, AWrongKeyIsNeverAnsweredAndRunsNothing) {
    const fs::path target = data_ / "written.md";
    // Three keys: none at all, a 20-character key of the allowed characters, and the right key
    // with one extra character. A key that merely starts with the right one must fail too.
    for (const std::string& key : {std::string(), std::string("0123456789abcdefghij"), shell_.page_call_key() + "x"}) {
        PageCall call = write_of(target, "text");
        call.key = key;
        bool answered = false;
        shell_.deliver_page_call(std::move(call), [&](CallAnswer) { answered = true; });
        // run_pending runs whatever the delivery queued. If the call had been accepted, its write
        // and answer would have happened by now.
        shell_.run_pending();
        EXPECT_FALSE(answered) << "key \"" << key << "\"";
        // The missing file shows the write never ran, not merely that its answer was held back.
        EXPECT_FALSE(fs::exists(target)) << "key \"" << key << "\"";
    }
    // The key has 20 characters, all from the set listed below.
    ASSERT_EQ(shell_.page_call_key().size(), 20u);
    EXPECT_EQ(shell_.page_call_key().find_first_not_of(
                  "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#"),
              std::string::npos);
}

TEST_F(PageCalls, PathsOutsideTheScopeAreRefusedUnlessPicked) {
    const fs::path document = outside_ / "draft.md";
    write_file(document, "# Draft\n");
    write_file(home_ / "secret.md", "secret");
    write_file(local_data_ / "EBWebView" / "localstorage" / "store.md", "storage");

    // A file outside the program's folders is refused for reading and for writing until it is
    // picked.
    EXPECT_EQ(read_of(document), "error:forbidden path: " + document.string());
    EXPECT_EQ(write(document, "x"), "error:forbidden path: " + document.string());
    // ".." that climbs out of an allowed folder is judged where it leads.
    const fs::path climbing = data_ / ".." / ".." / ".." / "secret.md";
    EXPECT_EQ(read_of(climbing), "error:forbidden path: " + climbing.string());
    // The web view's own data is denied, even when the user picks a file there.
    const fs::path storage = local_data_ / "EBWebView" / "localstorage" / "store.md";
    // This file lies inside the local data folder and is still refused.
    EXPECT_EQ(read_of(storage), "error:forbidden path: " + storage.string());
    // The dialog itself still returns the picked path, as a JSON string.
    EXPECT_EQ(pick(storage), "json:" + json(storage.string()).dump());
    // Picking the file does not open it up: the refusal is unchanged.
    EXPECT_EQ(read_of(storage), "error:forbidden path: " + storage.string());
    // Where this platform's web view writes its own files inside that folder.
#ifdef _WIN32
    const fs::path kWebViewFiles[] = {"EBWebView/Local State", "EBWebView/Default/Local Storage/leveldb/000003.log",
                                      "EBWebView/Default/IndexedDB/http_app.quillmere.localhost_0.indexeddb.leveldb/LOG"};
#else
    const fs::path kWebViewFiles[] = {"EBWebView/localstorage/quillmere_app.quillmere_0.localstorage",
                                      "EBWebView/Cache/WebKitCache/Version 16/salt", "EBWebView/storage/salt"};
#endif
    // Each of the platform's own file locations is written and then refused, so the refusal cannot
    // come from a missing file.
    for (const fs::path& file : kWebViewFiles) {
        write_file(local_data_ / file, "the web view's");
        EXPECT_EQ(read_of(local_data_ / file), "error:forbidden path: " + (local_data_ / file).string());
    }

    // Once picked, the file outside the scope can be read and written.
    EXPECT_EQ(pick(document), "json:" + json(document.string()).dump());
    EXPECT_EQ(read_of(document), "bytes:# Draft\n");
    // A successful write answers JSON null, and the file then holds exactly the new text.
    EXPECT_EQ(write(document, "# Draft\nmore\n"), "json:null");
    EXPECT_EQ(read_file(document), "# Draft\nmore\n");
    // A grant is the picked file alone: a file beside it stays refused.
    write_file(outside_ / "other.md", "other");
    EXPECT_EQ(read_of(outside_ / "other.md"), "error:forbidden path: " + (outside_ / "other.md").string());
}

TEST_F(PageCalls, ACancelledDialogAnswersNullAndGrantsNothing) {
    const fs::path document = outside_ / "draft.md";
    write_file(document, "text");
    // No reply is queued for these dialogs, and both answer null.
    EXPECT_EQ(answer_of(call_of("plugin:dialog|open", {{"options", json::object()}})), "json:null");
    EXPECT_EQ(answer_of(call_of("plugin:dialog|save", {{"options", json::object()}})), "json:null");
    // The file stays refused afterwards, so a dialog answered with null grants nothing.
    EXPECT_EQ(read_of(document), "error:forbidden path: " + document.string());
}

// The page holds paths as text: a picked name that is not UTF-8 could not come back as the same path.
TEST_F(PageCalls, APickedPathThatIsNotUtf8IsRefused) {
    // The name ends in a single byte that is not valid UTF-8. `shown` is how the error text prints
    // that path.
    const std::string latin_1 = outside_.string() + "/caf\xE9.md";
    const std::string shown = outside_.string() + "/caf\xEF\xBF\xBD.md";
    shell_.reply_to_next_dialog(latin_1);
    // Both the open and the save dialog refuse such a path instead of returning it.
    EXPECT_EQ(answer_of(call_of("plugin:dialog|open", {{"options", json::object()}})),
              "error:the path is not valid UTF-8: " + shown);
    shell_.reply_to_next_dialog(latin_1);
    EXPECT_EQ(answer_of(call_of("plugin:dialog|save", {{"options", json::object()}})),
              "error:the path is not valid UTF-8: " + shown);
}

TEST_F(PageCalls, DialogsShowTheirOptions) {
    const json filters = json::array({{{"name", "Markdown"}, {"extensions", {"md", "markdown", "txt"}}}});
    // Each dialog is answered with nothing, since only the options it was shown are checked.
    shell_.reply_to_next_dialog(std::nullopt);
    answer_of(call_of("plugin:dialog|open", {{"options", {{"multiple", false}, {"filters", filters}}}}));
    shell_.reply_to_next_dialog(std::nullopt);
    answer_of(call_of("plugin:dialog|save", {{"options", {{"defaultPath", "untitled.md"}, {"filters", filters}}}}));
    shell_.reply_to_next_dialog(std::nullopt);
    answer_of(call_of("plugin:dialog|save", {{"options", {{"defaultPath", "/home/a/notes/plan.md"}}}}));

    // Two saves and one open were made, so the recorded lists hold exactly those three, in call
    // order.
    ASSERT_EQ(shell_.open_dialogs().size(), 1u);
    const OpenDialog open = shell_.open_dialogs()[0];
    ASSERT_EQ(open.filters.size(), 1u);
    EXPECT_EQ(open.filters[0].name, "Markdown");
    EXPECT_EQ(open.filters[0].extensions, (std::vector<std::string>{"md", "markdown", "txt"}));
    ASSERT_EQ(shell_.save_dialogs().size(), 2u);
    const SaveDialog save = shell_.save_dialogs()[0];
    EXPECT_EQ(save.file_name, "untitled.md");
    // The save with filters and the default path "untitled.md" gets the extension "md". The later
    // save without filters gets none, and its full default path is cut down to the file name
    // "plan.md".
    EXPECT_EQ(save.default_extension, "md");
    EXPECT_EQ(save.filters.size(), 1u);
    EXPECT_EQ(shell_.save_dialogs()[1].file_name, "plan.md");
    EXPECT_EQ(shell_.save_dialogs()[1].default_extension, "");
}

TEST_F(PageCalls, WritingAChosenPathCreatesAndReplacesExactly) {
    const fs::path chosen = outside_ / "new.md";
    // Choosing a new file in the save dialog grants it, so the writes below can create it.
    shell_.reply_to_next_dialog(chosen.string());
    ASSERT_EQ(answer_of(call_of("plugin:dialog|save", {{"options", {{"defaultPath", "untitled.md"}}}})),
              "json:" + json(chosen.string()).dump());
    // CRLF, a two-byte and a four-byte UTF-8 sequence: the written bytes must come back unchanged,
    // with no line-ending translation.
    const std::string text = "caf\xC3\xA9\r\nline two\n\xF0\x9F\x98\x80";
    EXPECT_EQ(write(chosen, text), "json:null");
    EXPECT_EQ(read_file(chosen), text);
    // A shorter write must truncate rather than overwrite in place; otherwise the tail of the
    // earlier text would remain.
    EXPECT_EQ(write(chosen, "short"), "json:null");
    EXPECT_EQ(read_file(chosen), "short");
    EXPECT_EQ(write(chosen, ""), "json:null");
    // An empty write leaves a file of zero bytes instead of deleting the file or refusing the
    // write.
    EXPECT_EQ(fs::file_size(chosen), 0u);
}

TEST_F(PageCalls, FileErrorsCarryThePathAndTheSystemError) {
    const fs::path document = outside_ / "gone.md";
    write_file(document, "soon gone");
    // The grant comes from the pick and outlives the file, so the read below reaches the open call
    // and fails there.
    pick(document);
    fs::remove(document);
    // The error text carries the path and the system's message with its error number.
    EXPECT_EQ(read_of(document), "error:failed to open file at path: " + document.string() +
                                     " with error: No such file or directory (os error 2)");
    // A picked folder path cannot be read as a file.
    const fs::path folder = outside_ / "folder.md";
    fs::create_directories(folder);
    // A folder can be picked too; the failure then comes from the system, not from the path check.
    pick(folder);
#ifdef _WIN32
    // Windows refuses to open a folder as a file at all.
    EXPECT_EQ(read_of(folder), "error:failed to open file at path: " + folder.string() +
                                   " with error: Permission denied (os error 13)");
    EXPECT_EQ(write(folder, "x"), "error:failed to open file at path: " + folder.string() +
                                      " with error: Permission denied (os error 13)");
#else
    EXPECT_EQ(read_of(folder), "error:failed to read file as text at path: " + folder.string() +
                                   " with error: Is a directory (os error 21)");
    EXPECT_EQ(write(folder, "x"), "error:failed to open file at path: " + folder.string() +
                                      " with error: Is a directory (os error 21)");
#endif
}

#ifndef _WIN32
// The process's file-size limit stops the write; the host stays alive and answers the call.
TEST_F(PageCalls, AWriteStoppedByTheFileSizeLimitIsAnsweredWithTheError) {
    const fs::path document = data_ / "notes.md";
    write_file(document, "old text");
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    // Lowers the soft limit to 65536 bytes (64 << 10), while the write below sends 1048576 bytes
    // (1 << 20), so the write must stop partway.
    small.rlim_cur = 64 << 10;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string answer = write(document, std::string(1 << 20, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &before);
    EXPECT_EQ(answer, "error:failed to write bytes to file at path: " + document.string() +
                          " with error: File too large (os error 27)");
    // The old text survives and the folder holds one entry, so the failed write left neither a
    // partial file nor a temporary file.
    EXPECT_EQ(read_file(document), "old text");
    EXPECT_EQ(std::distance(fs::directory_iterator(data_), fs::directory_iterator()), 1) << "a temporary file is left";
}
#endif

TEST_F(PageCalls, MalformedWriteRequests) {
    const fs::path target = data_ / "target.md";
    fs::create_directories(data_);
    PageCall no_path = write_of(target, "x");
    // Without the "path" header the write is refused before any file is touched.
    no_path.headers.erase("path");
    EXPECT_EQ(answer_of(no_path), "error:missing file path");

    PageCall bad_utf8 = write_of(target, "x");
    // "%FF" decodes to a byte that cannot start a UTF-8 sequence, so the decoded path is refused.
    bad_utf8.headers["path"] = percent_encode(data_.string()) + "%2F%FF.md";
    EXPECT_EQ(answer_of(bad_utf8), "error:path is not a valid UTF-8");

    // A JSON object body with no raw-body flag is not a form the write accepts.
    PageCall object_body = call_of("plugin:fs|write_text_file", {{"text", "x"}});
    object_body.headers["path"] = percent_encode(target.string());
    EXPECT_EQ(answer_of(object_body), "error:unexpected invoke body");

    // A JSON array is read as byte values: 104 and 105 are written as the file text "hi".
    PageCall array_body = call_of("plugin:fs|write_text_file", json::array({104, 105}));
    array_body.headers["path"] = percent_encode(target.string());
    EXPECT_EQ(answer_of(array_body), "json:null");
    EXPECT_EQ(read_file(target), "hi");

    // 256 does not fit in a byte, so the whole array is refused and nothing is written.
    PageCall out_of_range = call_of("plugin:fs|write_text_file", json::array({104, 256}));
    out_of_range.headers["path"] = percent_encode(target.string());
    EXPECT_EQ(answer_of(out_of_range), "error:unexpected invoke body");
}

TEST_F(PageCalls, TheOptionsHeaderIsReadOrRefusedNeverIgnored) {
    const fs::path target = data_ / "log.md";
    write_file(target, "one\n");
    PageCall append = write_of(target, "two\n");
    append.headers["options"] = R"({"append":true, "note":"caf\u00e9"})";
    EXPECT_EQ(answer_of(append), "json:null");
    EXPECT_EQ(read_file(target), "one\ntwo\n");

    PageCall create_new = write_of(target, "four\n");
    // A tab is allowed in the header. createNew refuses a file that already exists, and the error
    // comes from the system's open.
    create_new.headers["options"] = "{\t\"createNew\": true}";
    EXPECT_EQ(answer_of(create_new),
              "error:failed to open file at path: " + target.string() + " with error: File exists (os error 17)");
    EXPECT_EQ(read_file(target), "one\ntwo\n");

    // Each of these is refused, and the file stays as it was.
    const std::string refused = "error:invalid args `options` for command `write_text_file`: ";
    const std::string not_plain = refused + "the header holds characters other than visible ASCII and tabs";
    // Each header is refused for one reason: a wrong type, bytes outside visible ASCII (UTF-8, a
    // single high byte, a newline), the unsupported baseDir key, or 200 nested arrays against the
    // limit of 128.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"append":"yes"})", refused + "`append`: invalid type: string \"yes\", expected a boolean"},
        // Characters beyond ASCII, as UTF-8 or as a single byte.
        {"{\"createNew\":true, \"note\":\"caf\xC3\xA9\"}", not_plain},
        {"{\"append\":true, \"note\":\"caf\xE9\"}", not_plain},
        {"{\"append\":true,\n\"create\":false}", not_plain},
        {R"({"append":true, "baseDir":1})", refused + "`baseDir` is not supported"},
        {"{\"append\":true, \"note\":" + std::string(200, '[') + std::string(200, ']') + "}",
         refused + "nests deeper than 128 levels"},
    };
    for (const auto& [header, expected] : cases) {
        // Each case writes "five\n"; the check after the loop shows that none of them reached the
        // file.
        PageCall call = write_of(target, "five\n");
        call.headers["options"] = header;
        EXPECT_EQ(answer_of(call), expected) << "options " << header;
    }
    EXPECT_EQ(read_file(target), "one\ntwo\n");
}

// Arguments nested deeper than any call needs are refused before a service sees them; a copy or a
// print of them would run out of stack.
TEST_F(PageCalls, DeeplyNestedArgumentsAreRefused) {
    write_file(data_ / "notes.md", "kept");
    // A text of depth n: n '[' followed by n ']'. For example, 3 gives "[[[]]]".
    const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    const auto body_of = [&](std::string operation, const std::string& body) {
        PageCall call = call_of(std::move(operation));
        call.body.assign(body.begin(), body.end());
        return call;
    };
    const std::string path = json((data_ / "notes.md").string()).dump();
    // The leading space belongs to the expected text, which joins the command part and this
    // reason.
    const std::string too_deep = " the arguments nest deeper than 128 levels";
    const struct {
        std::string operation, body, expected;
    } cases[] = {
        {"plugin:fs|read_text_file", "{\"path\":" + path + ",\"x\":" + nested(100000) + "}",
         "error:invalid args for command `read_text_file`:" + too_deep},
        {"plugin:dialog|open", "{\"options\":{\"filters\":" + nested(129) + "}}",
         "error:invalid args for command `open`:" + too_deep},
        {"plugin:fs|write_text_file", nested(200), "error:invalid args for command `write_text_file`:" + too_deep},
        // Just deep enough, and brackets inside strings, which do not nest.
        {"plugin:fs|read_text_file", "{\"path\":" + path + ",\"x\":" + nested(127) + "}", "bytes:kept"},
        {"plugin:fs|read_text_file", "{\"path\":" + path + ",\"x\":\"" + std::string(1000, '[') + "\\\"\"}",
         "bytes:kept"},
    };
    for (const auto& [operation, body, expected] : cases) {
        EXPECT_EQ(answer_of(body_of(operation, body)), expected) << operation << " with " << body.substr(0, 80);
    }
    // No dialog was opened, so the deep options were refused before the dialog service saw them.
    EXPECT_TRUE(shell_.open_dialogs().empty());
}

// A path check that takes long (a huge path) holds up no other call.
TEST_F(PageCalls, ASmallReadIsAnsweredWhileASlowPathCheckRuns) {
    std::mutex lock;
    std::condition_variable changed;
    bool slow_check_running = false, released = false;
    const PathCheck slow_for_huge_paths = [&](const Shell& shell, const std::string& path,
                                              std::span<const std::string> grants) {
        if (path.size() > 1000) {
            std::unique_lock guard(lock);
            slow_check_running = true;
            changed.notify_all();
            changed.wait_for(guard, std::chrono::seconds(10), [&] { return released; });
            return false;
        }
        return is_path_in_scope(shell, path, grants);
    };
    FakeShell shell;
    ShellBuilder builder;
    // This shell's file system service uses the slow check, so the slow check only affects this
    // test's shell.
    builder.register_service(std::make_unique<FileSystemService>(slow_for_huge_paths));
    ASSERT_EQ(shell.build(std::move(builder), build_application_context(make_asset_table())), std::nullopt);
    write_file(data_ / "small.md", "small");

    // Page calls run as tasks, as the channel delivers them.
    const auto deliver = [&](const fs::path& path, AnswerCallback answer) {
        PageCall call = call_of("plugin:fs|read_text_file", {{"path", path}});
        call.key = shell.page_call_key();
        // The call runs as a task, so a blocked check holds up only that task, not the caller or
        // the other calls.
        shell.spawn_task([&shell, call = std::move(call), answer = std::move(answer)]() mutable {
            shell.deliver_page_call(std::move(call), std::move(answer));
        });
    };
    // 65536 slashes make the path far longer than 1000 characters, so it takes the slow branch.
    const std::string huge_path = data_.string() + std::string(64 << 10, '/') + "x.md";
    std::optional<std::string> slow_answer, small_answer;
    const auto keep_in = [&](std::optional<std::string>& kept) {
        return [&](CallAnswer answer) {
            std::lock_guard guard(lock);
            kept = std::visit(AnswerText{}, answer);
            changed.notify_all();
        };
    };
    deliver(huge_path, keep_in(slow_answer));
    std::unique_lock guard(lock);
    // The small read is only sent once the slow check has begun, so it must be answered while that
    // check still blocks.
    ASSERT_TRUE(changed.wait_for(guard, std::chrono::seconds(5), [&] { return slow_check_running; }));
    // The lock is released before the second delivery, because the answer callback needs it.
    guard.unlock();
    deliver(data_ / "small.md", keep_in(small_answer));
    guard.lock();
    EXPECT_TRUE(changed.wait_for(guard, std::chrono::seconds(5), [&] { return small_answer.has_value(); }))
        << "the small read waited for the slow check";
    EXPECT_EQ(small_answer.value_or("<no answer>"), "bytes:small");
    // The slow call is still unanswered at this point, which shows the small read did not wait for
    // it to finish.
    EXPECT_FALSE(slow_answer.has_value());
    // `released` is set while holding the lock that wait_for reacquired, so the blocked check
    // cannot miss the change.
    released = true;
    changed.notify_all();
    EXPECT_TRUE(changed.wait_for(guard, std::chrono::seconds(5), [&] { return slow_answer.has_value(); }));
    // The huge path is refused, because the check returns false once released.
    EXPECT_EQ(slow_answer.value_or("<no answer>"), "error:forbidden path: " + huge_path);
}

TEST_F(PageCalls, MessageBoxesAnswerWhenClosed) {
    auto answered = std::make_shared<int>(0);
    // Two message boxes are opened before either is closed, so their answers must come in the
    // order the boxes close.
    for (const char* text : {"42", "second"}) {
        shell_.deliver_page_call(call_of("plugin:dialog|message", {{"message", text}}),
                                 [answered](CallAnswer) { ++*answered; });
    }
    ASSERT_TRUE(shell_.pump_until([&] { return shell_.message_boxes().size() == 2; }));
    // Neither call is answered while its box is open.
    EXPECT_EQ(*answered, 0);
    // With no title or kind given, the box shows the program name as its title and the Info kind.
    EXPECT_EQ(shell_.message_boxes()[0].title, "Quillmere");
    EXPECT_EQ(shell_.message_boxes()[0].text, "42");
    EXPECT_EQ(shell_.message_boxes()[0].kind, MessageKind::Info);
    EXPECT_EQ(shell_.message_boxes()[1].text, "second");
    shell_.close_message_box();
    // Closing a box answers only its own call: the count goes to 1, then to 2.
    ASSERT_TRUE(shell_.pump_until([&] { return *answered == 1; }));
    shell_.close_message_box();
    ASSERT_TRUE(shell_.pump_until([&] { return *answered == 2; }));

    // The title and the kind "warning" given in the arguments override the defaults.
    shell_.deliver_page_call(call_of("plugin:dialog|message", {{"message", "careful"}, {"title", "Note"}, {"kind", "warning"}}),
                             [](CallAnswer) {});
    ASSERT_TRUE(shell_.pump_until([&] { return shell_.message_boxes().size() == 3; }));
    EXPECT_EQ(shell_.message_boxes()[2].title, "Note");
    EXPECT_EQ(shell_.message_boxes()[2].kind, MessageKind::Warning);
}

// The window closes at once when its page has no question (or gave none); with a question it asks
// in a warning box and closes only on "Discard".
TEST_F(PageCalls, CloseRequestsAskOnlyWithAQuestion) {
    std::vector<bool> decisions;
    const auto decided = [&decisions](bool close) { decisions.push_back(close); };
    // No question and an empty question both close the window at once, without showing any box.
    shell_.answer_close_request(std::nullopt, decided);
    shell_.answer_close_request(std::string(), decided);
    ASSERT_TRUE(shell_.pump_until([&] { return decisions.size() == 2; }));
    EXPECT_EQ(decisions, (std::vector<bool>{true, true}));
    EXPECT_TRUE(shell_.message_boxes().empty());

    // Both outcomes are tried: pressing Cancel must keep the window open, and pressing Discard
    // must close it.
    for (const bool discard : {false, true}) {
        decisions.clear();
        const std::size_t shown = shell_.message_boxes().size();
        shell_.answer_close_request("\"a.md\" has changes that are not saved.", decided);
        ASSERT_TRUE(shell_.pump_until([&] { return shell_.message_boxes().size() == shown + 1; }));
        // The question box is the warning box with the buttons "Discard" and "Cancel" and the
        // page's text as its message.
        const MessageBox box = shell_.message_boxes().back();
        EXPECT_EQ(box.title, "Quillmere");
        EXPECT_EQ(box.text, "\"a.md\" has changes that are not saved.");
        EXPECT_EQ(box.kind, MessageKind::Warning);
        ASSERT_TRUE(box.question.has_value());
        EXPECT_EQ(std::make_pair(box.question->ok, box.question->cancel), std::make_pair(std::string("Discard"), std::string("Cancel")));
        // No decision is made while the box is open; it comes only from closing the box.
        EXPECT_TRUE(decisions.empty());
        shell_.close_message_box(discard);
        ASSERT_TRUE(shell_.pump_until([&] { return decisions.size() == 1; }));
        EXPECT_EQ(decisions, std::vector<bool>{discard});
    }
}

// A box with the buttons of a question answers whether its first button was pressed; the second,
// Escape and the close button all answer false.
TEST_F(PageCalls, QuestionBoxesAnswerTheButtonPressed) {
    const json buttons = {{"ok", "Discard"}, {"cancel", "Cancel"}};
    for (const bool confirmed : {true, false}) {
        auto answer = std::make_shared<std::string>();
        const std::size_t shown = shell_.message_boxes().size();
        shell_.deliver_page_call(call_of("plugin:dialog|message", {{"message", "Discard?"}, {"buttons", buttons}}),
                                 [answer](CallAnswer value) { *answer = std::visit(AnswerText{}, value); });
        ASSERT_TRUE(shell_.pump_until([&] { return shell_.message_boxes().size() == shown + 1; }));
        const MessageBox box = shell_.message_boxes().back();
        ASSERT_TRUE(box.question.has_value());
        EXPECT_EQ(box.question->ok, "Discard");
        EXPECT_EQ(box.question->cancel, "Cancel");
        shell_.close_message_box(confirmed);
        ASSERT_TRUE(shell_.pump_until([&] { return !answer->empty(); }));
        // The first button answers true, and any other way of closing answers false.
        EXPECT_EQ(*answer, confirmed ? "json:true" : "json:false");
    }
    // A buttons map without "cancel" is refused, and the error names the missing field.
    EXPECT_EQ(answer_of(call_of("plugin:dialog|message", {{"message", "x"}, {"buttons", {{"ok", "Discard"}}}})),
              "error:invalid args `buttons` for command `message`: missing field `cancel`");
}

TEST_F(PageCalls, ShellOpenTakesOnlyAddressesOfItsPattern) {
    const std::string refusal =
        "error:Scoped command argument at position 0 was found, but failed regex validation "
        R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)";
    const std::pair<std::string, bool> cases[] = {
        {"https://example.com/page", true}, {"http://example.com", true}, {"mailto:someone@example.com", true},
        {"tel:0123456", true},          {"mailto:-someone@example.com", false}, {"mailto:", false},
        {"ftp://example.com/file", false}, {"https://", false},               {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},   {"https://a", false},                 {"https://ab", true},
        {"tel:1 ", true},                  {"https://a\nb", false},              {"https://a\rb", false},
        {"x\nhttps://ab", false},         {"HTTPS://ab", false},                {"https:/ab", false},
        // A megabyte after the scheme is checked like a short address.
        {"https://" + std::string(1 << 20, 'a'), true}, {"https://" + std::string(1 << 20, 'a') + "\n", true},
        {"mailto:" + std::string(1 << 20, '-'), false}, {"https://a" + std::string(1 << 20, '\n'), false},
    };
    std::vector<std::string> expected_opened;
    for (const auto& [address, opens] : cases) {
        EXPECT_EQ(answer_of(call_of("plugin:shell|open", {{"path", address}})), opens ? "json:null" : refusal)
            << address.substr(0, 40);
        // Only the accepted addresses are handed to the opener, and in call order.
        if (opens) expected_opened.push_back(address);
    }
    EXPECT_EQ(shell_.opened_addresses(), expected_opened);

    // When the system handler fails, its message is passed to the page as the error text.
    shell_.fail_default_handler("no handler for this address");
    EXPECT_EQ(answer_of(call_of("plugin:shell|open", {{"path", "https://example.com"}})),
              "error:no handler for this address");
}

// Requests of calls without the key (a page of another origin, say) are never answered, and only
// the latest few are held: the host lets go of the others, and of every body, at once.
TEST_F(PageCalls, CallsWithoutTheKeyAreNeverAnsweredAndOnlyAFewAreHeld) {
    // use_count minus one is the number of responders still held, since each copy of the callback
    // shares this pointer.
    const auto held_responders = std::make_shared<int>(0);  // each responder holds a copy
    auto responses = std::make_shared<std::atomic<int>>(0);
    // A hundred requests, each with a 1 MiB body: half have no key header and half have a wrong
    // key, and all come from a page of another origin.
    for (const std::string& key : {std::string(), std::string("wrong key")}) {
        for (int i = 0; i < 50; ++i) {
            SchemeRequest request;
            request.address = std::string(kOwnOrigin) + "/ipc/" + percent_encode("plugin:fs|write_text_file");
            request.method = "POST";
            request.headers = {{"content-type", "application/octet-stream"},
                               {"path", percent_encode((data_ / "x.md").string())}};
            // An empty key stands for the case where the header is left out altogether.
            if (!key.empty()) request.headers["quillmere-invoke-key"] = key;
            request.body.assign(1 << 20, 'x');
            request.window_label = "main";
            request.page_address = "https://elsewhere.example/";
            shell_.handle_request(std::move(request),
                                  [held_responders, responses](SchemeResponse) { ++*responses; });
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Dropping the held responders may finish on another thread, so the count is polled for up to
    // 10 seconds until it falls to kHeldAtMost.
    while (held_responders.use_count() - 1 > static_cast<long>(UnansweredCalls::kHeldAtMost) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Running the pending work first ensures that anything the requests queued has run before the
    // counts are checked.
    shell_.run_pending();
    EXPECT_EQ(held_responders.use_count() - 1, static_cast<long>(UnansweredCalls::kHeldAtMost));
    EXPECT_EQ(*responses, 0);
    // No responder ran and no file was written: the requests were held without answer and none of
    // them ran.
    EXPECT_FALSE(fs::exists(data_ / "x.md"));
}

// The same calls as requests of the own scheme, as the web view delivers them.
TEST_F(PageCalls, TheChannelCarriesCallsAndAnswersAsRequests) {
    write_file(data_ / "notes.md", "notes");
    const auto request_for = [&](const std::string& operation, std::string body, std::string content_type) {
        SchemeRequest request;
        request.address = std::string(kOwnOrigin) + "/ipc/" + percent_encode(operation);
        request.method = "POST";
        // The key header comes from the shell's own key, so these requests pass the key test.
        request.headers = {{"content-type", content_type}, {"quillmere-invoke-key", shell_.page_call_key()}};
        request.body.assign(body.begin(), body.end());
        request.window_label = "main";
        request.page_address = std::string(kOwnOrigin) + "/index.html";
        return request;
    };
    struct Case {
        SchemeRequest request;
        int status;
        std::string content_type, body;
    } cases[] = {
        {request_for("plugin:fs|read_text_file", json{{"path", (data_ / "notes.md").string()}}.dump(), "application/json"),
         200, "application/octet-stream", "notes"},
        {request_for("plugin:app|name", "{}", "application/json"), 200, "application/json", "\"Quillmere\""},
        {request_for("plugin:fs|read_text_file", "{}", "application/json"), 400, "text/plain; charset=utf-8",
         "command read_text_file missing required key path"},
        {request_for("plugin:fs|read_text_file", "not json", "application/json"), 400, "text/plain; charset=utf-8",
         "command read_text_file missing required key path"},
    };
    SchemeRequest get = request_for("plugin:app|name", "{}", "application/json");
    get.method = "GET";  // not a page call: the page is served
    for (auto& [request, status, content_type, body] : cases) {
        auto response = std::make_shared<std::optional<SchemeResponse>>();
        shell_.handle_request(request, [response](SchemeResponse answer) { *response = std::move(answer); });
        ASSERT_TRUE(shell_.pump_until([&] { return response->has_value(); })) << request.address;
        EXPECT_EQ((*response)->status, status) << request.address;
        EXPECT_EQ(std::string((*response)->body.begin(), (*response)->body.end()), body) << request.address;
        bool typed = false;
        // A case passes only if some header has exactly the name "Content-Type" and the expected
        // value.
        for (const auto& [name, value] : (*response)->headers) typed |= name == "Content-Type" && value == content_type;
        EXPECT_TRUE(typed) << request.address << " should be " << content_type;
    }
    auto page = std::make_shared<std::optional<SchemeResponse>>();
    shell_.handle_request(get, [page](SchemeResponse answer) { *page = std::move(answer); });
    ASSERT_TRUE(shell_.pump_until([&] { return page->has_value(); }));
    EXPECT_EQ((*page)->status, 200);
    // A GET to the same address is not taken as a page call, so the served page comes back with
    // 200 and a full body.
    EXPECT_GT((*page)->body.size(), 1000u);
}

}  // namespace
}  // namespace quillmere

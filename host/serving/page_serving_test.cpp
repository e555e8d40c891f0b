/*
 * Checks page serving against make_asset_table and against small tables built here. It checks
 * which entry each address resolves to, which Content-Type goes with it, that only a missing page
 * gives status 500, and that a shell answers many queued requests on the thread that pumps its
 * loop. Helpers turn responses and lookups into strings so that mismatches print readably.
 * OwnTable compresses its texts with Brotli and searches for a hash seed that gives each key its
 * own slot, so tests can hold damaged entries and odd bytes.
 */
#include "serving/page_serving.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "asset_table/asset_key_hash.h"
#include "serving/content_type.h"
#include "shell/own_origin.h"
#include "shell/testing/fake_shell.h"

namespace quillmere {
namespace {

std::string header(const SchemeResponse& response, std::string_view name) {
    for (const auto& [key, value] : response.headers)
        if (key == name) return value;
    return "<none>";
}

std::string body_text(const SchemeResponse& response) { return {response.body.begin(), response.body.end()}; }

// A missing key yields a marker naming it, so a body compared against it fails visibly instead of
// matching empty text.
std::string asset_text(const AssetTable& table, std::string_view key) {
    const auto bytes = table.lookup(key);
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<absent " + std::string(key) + ">";
}

struct ServedCase {
    std::string address;
    std::string key;  // the entry whose bytes come back
    std::string content_type;
};

TEST(PageServing, AnswersEveryAddressFromTheTable) {
    const AssetTable table = make_asset_table();
    const std::string origin(kOwnOrigin);
    // Each row names the entry whose bytes must come back. "/missing.svg" returns the page's bytes
    // but types them image/svg+xml, because the ".svg" path decides the type. "/lib/../style.css"
    // keeps its ".." and misses, and "/Style.css" misses because keys are case-sensitive. Both
    // fall back to "/index.html".
    const ServedCase cases[] = {
        {origin, "/index.html", "text/html"},
        {origin + "/", "/index.html", "text/html"},
        {origin + "/index.html?x=1#top", "/index.html", "text/html"},
        {origin + "/index", "/index.html", "text/html"},
        {origin + "/style.css", "/style.css", "text/css"},
        {origin + "/style.css/", "/style.css", "text/css"},
        {origin + "/style.css?v=2", "/style.css", "text/css"},
        {origin + "/./style.css", "/style.css", "text/css"},
        {origin + "/lib%2Fhighlight.min.js", "/lib/highlight.min.js", "text/javascript"},
        {origin + "/lib\\highlight-github.min.css", "/lib/highlight-github.min.css", "text/css"},
        {origin + "/lib//github-markdown-light.css", "/lib/github-markdown-light.css", "text/css"},
        {origin + "/lib/quov-logo.svg", "/lib/quov-logo.svg", "image/svg+xml"},
        {origin + "/notes", "/index.html", "text/html"},
        {origin + "/missing.css", "/index.html", "text/html"},
        {origin + "/missing.js", "/index.html", "text/html"},
        {origin + "/missing.svg", "/index.html", "image/svg+xml"},
        {origin + "/lib/../style.css", "/index.html", "text/html"},
        {origin + "/../../etc/passwd", "/index.html", "text/html"},
        {origin + "/%2e%2e/%2e%2e/etc/hostname", "/index.html", "text/html"},
        {origin + "/%FF%FE", "/index.html", "text/html"},
        {origin + "/Style.css", "/index.html", "text/html"},
        {"https://example.com/style.css", "/index.html", "text/html"},
    };
    for (const auto& [address, key, content_type] : cases) {
        const SchemeResponse response = serve_page_request(table, address);
        EXPECT_EQ(response.status, 200) << address;
        EXPECT_EQ(header(response, "Content-Type"), content_type) << address;
        EXPECT_TRUE(body_text(response) == asset_text(table, key)) << address << " should give " << key;
        // Exactly two headers are expected: the allow-origin header added first and the
        // Content-Type.
        ASSERT_EQ(response.headers.size(), 2u) << address;
        EXPECT_EQ(header(response, "Access-Control-Allow-Origin"), kOwnOrigin) << address;
    }
}

TEST(PageServing, RequestedPathAndKeyFollowTheAddress) {
    const std::string origin(kOwnOrigin);
    EXPECT_EQ(requested_path_of(origin), "index.html");
    EXPECT_EQ(requested_path_of(origin + "/"), "index.html");
    EXPECT_EQ(requested_path_of(origin + "/#x"), "index.html");
    // Only one leading "/" is stripped, so a doubled slash survives into the requested path.
    EXPECT_EQ(requested_path_of(origin + "//a"), "/a");  // only one leading "/" is removed
    EXPECT_EQ(requested_path_of(origin + "/a%20b.md"), "a b.md");
    EXPECT_EQ(requested_path_of(origin + "/x%FFy"), "x\xEF\xBF\xBDy");
    EXPECT_EQ(requested_path_of("http://elsewhere/style.css"), "index.html");

    for (const char* path : {"lib/x.css", "lib\\x.css", "lib//x.css", "./lib/./x.css", "lib/x.css/"})
        EXPECT_EQ(asset_key_of(path), "/lib/x.css") << path;
    // ".." is not resolved; the key simply keeps it, so it can only match an entry literally named
    // that way.
    EXPECT_EQ(asset_key_of("lib/../x.css"), "/lib/../x.css");
    EXPECT_EQ(asset_key_of(""), "/");
}

// A table of our own, to show what the real one cannot: damaged entries, a missing page, odd bytes.
class OwnTable {
public:
    // kDamaged texts are stored as three bytes that are not a Brotli stream. The test below
    // expects lookup to answer nothing for them.
    explicit OwnTable(std::vector<std::pair<std::string, std::string>> files) {
        for (auto& [key, text] : files) {
            keys_.push_back(key);
            compressed_.push_back(text == kDamaged ? std::vector<std::uint8_t>{0xFF, 0x00, 0x12} : compress(text));
        }
        // The entries are made in a second pass, pairing each key with its compressed bytes by
        // position.
        for (std::size_t i = 0; i < keys_.size(); ++i) entries_.push_back({keys_[i], compressed_[i]});
        slots_ = find_slots();
    }

    // The table is built from the entries together with the seed and slot array that find_slots
    // settled on.
    AssetTable table() const { return AssetTable(entries_, AssetIndex{seed_, slots_}); }

    static constexpr std::string_view kDamaged = "<damaged>";

private:
    static std::vector<std::uint8_t> compress(const std::string& text) {
        // The buffer is the encoder's worst case plus slack. `size` goes in as the capacity and
        // comes back as the bytes written, then trims `out`. Quality 5 and window 22 are passed
        // directly to BrotliEncoderCompress.
        std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
        std::size_t size = out.size();
        BrotliEncoderCompress(5, 22, BROTLI_MODE_GENERIC, text.size(), reinterpret_cast<const std::uint8_t*>(text.data()),
                              &size, out.data());
        out.resize(size);
        return out;
    }

    // Tries seeds 0, 1, 2 and so on until no two keys hash to the same one of 31 slots, where -1
    // marks a free slot. With more than 31 keys no seed can succeed and the loop never ends.
    std::vector<std::int16_t> find_slots() {
        for (seed_ = 0;; ++seed_) {
            std::vector<std::int16_t> slots(31, -1);
            bool clash = false;
            for (std::size_t i = 0; i < keys_.size() && !clash; ++i) {
                auto& slot = slots[asset_key_hash(keys_[i], seed_) % slots.size()];
                clash = slot != -1;
                slot = static_cast<std::int16_t>(i);
            }
            if (!clash) return slots;
        }
    }

    std::vector<std::string> keys_;
    std::vector<std::vector<std::uint8_t>> compressed_;
    std::vector<AssetEntry> entries_;
    std::vector<std::int16_t> slots_;
    std::uint32_t seed_ = 0;
};

// Damaged entries and fallbacks. "/guide" misses "/guide", finds "/guide.html" damaged, and lands
// on "/guide/index.html". "/broken.css" falls through to the page, sniffed as text/html. "/latin1"
// finds "/latin1.html", whose 0xE9 and 0xE8 become U+FFFD. Its type comes from the extension
// lookup of "latin1", which has no dot and so defaults to text/html.
TEST(PageServing, DamagedEntriesCountAsAbsentAndTheChainGoesOn) {
    const OwnTable own({{"/index.html", "<!DOCTYPE html><p>page</p>"},
                        {"/broken.css", std::string(OwnTable::kDamaged)},
                        {"/guide.html", std::string(OwnTable::kDamaged)},
                        {"/guide/index.html", "<html><p>guide</p>"},
                        {"/docs/index.html", "<html><p>docs</p>"},
                        {"/latin1.html", "caf\xE9 cr\xE8me"},
                        {"/image.css", "\x89PNG\r\n\x1A\n...."},
                        {"/notes.txt", "just text"}});
    const AssetTable table = own.table();
    const std::string origin(kOwnOrigin);
    struct Case {
        std::string path, body, content_type;
    } cases[] = {
        {"/broken.css", "<!DOCTYPE html><p>page</p>", "text/html"},
        {"/guide", "<html><p>guide</p>", "text/html"},  // "/guide.html" is damaged
        {"/docs", "<html><p>docs</p>", "text/html"},
        {"/docs/", "<html><p>docs</p>", "text/html"},
        {"/latin1", "caf\xEF\xBF\xBD cr\xEF\xBF\xBDme", "text/html"},  // .html bytes are sent as UTF-8
        {"/image.css", "\x89PNG\r\n\x1A\n....", "image/png"},  // a signature beats the extension
        {"/notes.txt", "just text", "text/plain"},
    };
    for (const auto& [path, body, content_type] : cases) {
        const SchemeResponse response = serve_page_request(table, origin + path);
        EXPECT_EQ(response.status, 200) << path;
        EXPECT_EQ(body_text(response), body) << path;
        EXPECT_EQ(header(response, "Content-Type"), content_type) << path;
    }
}

// This runs once with no page and once with a damaged page; both must give the same 500. Other
// entries still serve normally.
TEST(PageServing, WithoutThePageAnAbsentPathIsAServerError) {
    for (const std::string& page : {std::string("<gone>"), std::string(OwnTable::kDamaged)}) {
        std::vector<std::pair<std::string, std::string>> files{{"/style.css", "body{}"}};
        if (page != "<gone>") files.emplace_back("/index.html", page);
        const OwnTable own(files);
        const AssetTable table = own.table();

        const SchemeResponse missing = serve_page_request(table, std::string(kOwnOrigin) + "/lib/nothing%20here.js");
        EXPECT_EQ(missing.status, 500);
        // The body holds the percent-decoded requested path without its leading slash.
        EXPECT_EQ(body_text(missing), "asset not found: lib/nothing here.js");
        EXPECT_EQ(header(missing, "Content-Type"), "text/plain");
        EXPECT_EQ(header(missing, "Access-Control-Allow-Origin"), kOwnOrigin);

        EXPECT_EQ(serve_page_request(table, std::string(kOwnOrigin) + "/style.css").status, 200);
    }
}

// Rows cover sniffing and extension fallback. "<abbr>" is not HTML, because the tag must end where
// the listed one does, so ".css" decides. "a.md" and "lib.d/readme" have no table entry and
// default to text/html. "a.JS" shows that extension case matters. Empty bytes leave the decision
// to the extension.
TEST(ContentType, SignatureThenExtension) {
    const auto bytes = [](std::string_view text) {
        return std::vector<std::uint8_t>(text.begin(), text.end());
    };
    struct Case {
        std::string path, leading, type;
    } cases[] = {
        {"a.css", "<!DOCTYPE html>", "text/html"},
        {"a.css", " \n<HTML lang=en>", "text/html"},
        {"a.css", "<a href=x>", "text/html"},
        {"a.css", "<!-- note -->", "text/html"},
        {"a.css", "<abbr>", "text/css"},       // a tag name must end where the list's does
        {"a.css", "<?xml version", "text/xml"},
        {"a.svg", "<!DOCTYPE html>", "image/svg+xml"},
        {"a.txt", "%PDF-1.7", "application/pdf"},
        {"a.js", "\x1F\x8B\x08", "application/gzip"},
        {"a.js", "wOF2....", "font/woff2"},
        {"a.md", "plain", "text/html"},
        {"archive.tar.json", "{}", "application/json"},
        {"lib.d/readme", "x", "text/html"},
        {"a.mjs", "", "text/javascript"},
        {"a.ico", "", "image/vnd.microsoft.icon"},
        {"a.JS", "", "text/html"},
    };
    for (const auto& [path, leading, type] : cases)
        EXPECT_EQ(content_type_for(path, bytes(leading)), type) << path << " with " << testing::PrintToString(leading);
}

// Queues eight rounds of four requests before pumping. It then checks that all 32 answers arrive
// with status 200, and that each callback ran on this thread.
TEST(PageServing, ShellServesConcurrentRequestsAndAnswersOnTheMainLoop) {
    FakeShell shell;
    ASSERT_EQ(shell.build(ShellBuilder(), build_application_context(make_asset_table())), std::nullopt);
    const std::vector<std::string> paths{"/index.html", "/style.css", "/lib/highlight.min.js", "/lib/quov-logo.svg"};
    constexpr int kRounds = 8;
    std::vector<SchemeResponse> answers;
    std::vector<std::thread::id> answered_on;
    for (int round = 0; round < kRounds; ++round) {
        for (const std::string& path : paths) {
            SchemeRequest request;
            request.address = std::string(kOwnOrigin) + path;
            request.method = "GET";
            // The callback appends to `answers` without a lock. That relies on every answer being
            // delivered on this thread, which the last loop checks.
            shell.handle_request(std::move(request), [&](SchemeResponse response) {
                answers.push_back(std::move(response));
                answered_on.push_back(std::this_thread::get_id());
            });
        }
    }
    // pump_until runs the fake shell's loop on this thread until the predicate holds, and the
    // ASSERT fails if it does not.
    ASSERT_TRUE(shell.pump_until([&] { return answers.size() == paths.size() * kRounds; }));
    for (const auto& response : answers) EXPECT_EQ(response.status, 200);
    for (const auto& id : answered_on) EXPECT_EQ(id, std::this_thread::get_id());
}

}  // namespace
}  // namespace quillmere

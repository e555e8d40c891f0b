// Build-time generator of the asset table.
//
// Assembles the page from the front-end folder (the Markdown library written into the first inline
// script element, the page script pieces of the five subsystem folders and then frontend/start-up.js
// joined into the last one), takes
// the style sheet, the logo and the dependencies' files, and writes
//   - a C++ source holding the six brotli-compressed entries and a collision-free slot index, and
//   - the six files uncompressed, exactly as served, into the site folder for browsers and browser tests.
//
// Usage: generate_asset_table FRONTEND_DIR MARKED_JS HIGHLIGHT_JS HIGHLIGHT_CSS MARKDOWN_CSS OUT_CPP SITE_DIR

#include <brotli/encode.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "asset_table/asset_key_hash.h"

namespace fs = std::filesystem;
using quillmere::asset_key_hash;

namespace {

// The two places in the markup that the generator fills.
constexpr std::string_view kMarkedPlace = R"(<script data-inline="marked"></script>)";
constexpr std::string_view kPagePlace = R"(<script data-inline="page"></script>)";

// Page subsystem folders in the order their pieces run; within a folder, files in name order.
const char* const kPieceFolders[] = {"editor", "tools", "files", "print", "appearance"};
// The last piece: the page's start-up, which runs the initialisers the pieces before it define.
constexpr const char* kStartUpPiece = "start-up.js";

struct Asset {
    std::string key;
    std::string bytes;
};

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Text written into an inline script element must not end that element early.
void require_inline_safe(std::string_view text, const std::string& what) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower.find("</script") != std::string::npos)
        throw std::runtime_error(what + " contains \"</script\"; write it as \"<\\/script\"");
}

bool is_page_piece(const fs::path& path) {
    const std::string name = path.filename().string();
    return path.extension() == ".js" && !name.ends_with(".test.js");
}

// The names a piece declares at its top level: lines that begin, unindented, with a declaration.
std::vector<std::string> top_level_names(std::string_view text) {
    static constexpr std::string_view kDeclarations[] = {"async function ", "function ", "const ", "let ",
                                                        "var ", "class "};
    std::vector<std::string> names;
    std::size_t line_start = 0;
    while (line_start < text.size()) {
        std::size_t line_end = text.find('\n', line_start);
        if (line_end == std::string_view::npos) line_end = text.size();
        const std::string_view line = text.substr(line_start, line_end - line_start);
        for (std::string_view keyword : kDeclarations) {
            if (!line.starts_with(keyword)) continue;
            std::size_t end = keyword.size();
            while (end < line.size() && (std::isalnum(static_cast<unsigned char>(line[end])) || line[end] == '_' ||
                                         line[end] == '$'))
                ++end;
            if (end > keyword.size()) names.emplace_back(line.substr(keyword.size(), end - keyword.size()));
            break;
        }
        line_start = line_end + 1;
    }
    return names;
}

// The page script's pieces in the order they run: each subsystem folder's files in name order, then
// the start-up piece, which runs what the others define.
std::vector<fs::path> page_pieces(const fs::path& frontend) {
    std::vector<fs::path> all;
    for (const char* folder : kPieceFolders) {
        std::vector<fs::path> pieces;
        for (const auto& item : fs::directory_iterator(frontend / folder))
            if (item.is_regular_file() && is_page_piece(item.path())) pieces.push_back(item.path());
        std::sort(pieces.begin(), pieces.end());
        all.insert(all.end(), pieces.begin(), pieces.end());
    }
    all.push_back(frontend / kStartUpPiece);
    return all;
}

// All pieces share one top-level scope, where a second declaration of a name would silently replace
// (function) or break (const, let) the first: such a page is refused.
std::string join_page_script(const fs::path& frontend) {
    std::string script;
    std::map<std::string, fs::path> declared_in;
    for (const auto& piece : page_pieces(frontend)) {
        const std::string text = read_file(piece);
        require_inline_safe(text, piece.string());
        for (const auto& name : top_level_names(text)) {
            const auto [at, inserted] = declared_in.emplace(name, piece);
            if (!inserted)
                throw std::runtime_error("the page script declares '" + name + "' twice: in " + at->second.string() +
                                         " and in " + piece.string());
        }
        if (!script.empty() && script.back() != '\n') script += '\n';
        script += text;
    }
    if (!script.starts_with("'use strict';"))
        throw std::runtime_error("the page script must begin with 'use strict';");
    return script;
}

void fill_place(std::string& page, std::string_view place, std::string_view content) {
    const auto at = page.find(place);
    if (at == std::string::npos || page.find(place, at + 1) != std::string::npos)
        throw std::runtime_error("index.html must hold exactly one " + std::string(place));
    page.replace(at, place.size(), "<script>\n" + std::string(content) + "\n</script>");
}

std::string build_page(const fs::path& frontend, const fs::path& marked) {
    std::string page = read_file(frontend / "index.html");
    const std::string library = read_file(marked);
    require_inline_safe(library, marked.string());
    const std::string script = join_page_script(frontend);
    // Fill the page script's place first, so that nothing in the library's text is mistaken for it.
    fill_place(page, kPagePlace, script);
    fill_place(page, kMarkedPlace, library);
    return page;
}

std::string brotli_compress(const std::string& bytes) {
    std::string out(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
    std::size_t size = out.size();
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                               reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                               reinterpret_cast<std::uint8_t*>(out.data())))
        throw std::runtime_error("brotli compression failed");
    out.resize(size);
    return out;
}

struct SlotIndex {
    std::uint32_t seed;
    std::vector<int> slots;
};

// The smallest seed that gives every key a slot of its own in a table twice the number of keys.
SlotIndex find_slot_index(const std::vector<Asset>& assets) {
    const std::size_t size = assets.size() * 2;
    for (std::uint32_t seed = 0; seed < 1000000; ++seed) {
        std::vector<int> slots(size, -1);
        bool ok = true;
        for (std::size_t i = 0; i < assets.size() && ok; ++i) {
            int& slot = slots[asset_key_hash(assets[i].key, seed) % size];
            ok = slot < 0;
            slot = static_cast<int>(i);
        }
        if (ok) return {seed, slots};
    }
    throw std::runtime_error("no collision-free seed found");
}

std::string byte_array(const std::string& bytes) {
    std::string out;
    char hex[8];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(hex, sizeof hex, "0x%02x,", static_cast<unsigned char>(bytes[i]));
        out += hex;
        if (i % 24 == 23) out += '\n';
    }
    return out;
}

std::string emit_table(const std::vector<Asset>& assets) {
    const SlotIndex index = find_slot_index(assets);
    std::ostringstream cpp;
    cpp << "// Generated by generate_asset_table from the front-end folder. Do not edit.\n"
        << "#include \"asset_table/asset_table.h\"\n\nnamespace quillmere {\nnamespace {\n\n";
    for (std::size_t i = 0; i < assets.size(); ++i)
        cpp << "// " << assets[i].key << "\nconst std::uint8_t kBytes" << i << "[] = {\n"
            << byte_array(brotli_compress(assets[i].bytes)) << "\n};\n\n";
    cpp << "const AssetEntry kEntries[] = {\n";
    for (std::size_t i = 0; i < assets.size(); ++i)
        cpp << "    {\"" << assets[i].key << "\", kBytes" << i << "},\n";
    cpp << "};\n\nconst std::int16_t kSlots[] = {";
    for (int slot : index.slots) cpp << slot << ",";
    cpp << "};\n\n}  // namespace\n\nAssetTable make_asset_table() {\n"
        << "    return AssetTable(kEntries, AssetIndex{" << index.seed << "u, kSlots});\n}\n\n"
        << "}  // namespace quillmere\n";
    return cpp.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 8) {
        std::cerr << "usage: generate_asset_table FRONTEND_DIR MARKED_JS HIGHLIGHT_JS HIGHLIGHT_CSS "
                     "MARKDOWN_CSS OUT_CPP SITE_DIR\n";
        return 2;
    }
    try {
        const fs::path frontend = argv[1];
        const std::vector<Asset> assets = {
            {"/index.html", build_page(frontend, argv[2])},
            {"/style.css", read_file(frontend / "style.css")},
            {"/lib/highlight.min.js", read_file(argv[3])},
            {"/lib/highlight-github.min.css", read_file(argv[4])},
            {"/lib/github-markdown-light.css", read_file(argv[5])},
            {"/lib/quov-logo.svg", read_file(frontend / "lib" / "quov-logo.svg")},
        };
        const fs::path site = argv[7];
        for (const Asset& asset : assets) write_file(site / asset.key.substr(1), asset.bytes);
        write_file(argv[6], emit_table(assets));
    } catch (const std::exception& error) {
        std::cerr << "generate_asset_table: " << error.what() << "\n";
        return 1;
    }
    return 0;
}

// Reading the named arguments of a page call, with the error texts the page receives.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shell/service.h"

namespace quillmere {

// Thrown by a value reader: says how the value does not fit ("invalid type: integer `5`, expected a
// string").
struct InvalidValue : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The "invalid type" text for a value that is not `expected`.
InvalidValue invalid_type(const nlohmann::json& value, std::string_view expected);

// Readers of one JSON value; each throws InvalidValue.
std::string read_string(const nlohmann::json& value);
bool read_bool(const nlohmann::json& value);
std::uint32_t read_u32(const nlohmann::json& value);
// The object itself, not a copy.
const nlohmann::json& read_object(const nlohmann::json& value);

// A member of an object read by `read`; nothing when the member is absent or null.
template <class Read>
auto optional_member(const nlohmann::json& object, std::string_view key, Read read)
    -> std::optional<decltype(read(object))> {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return std::nullopt;
    try {
        return read(*found);
    } catch (const InvalidValue& error) {
        throw InvalidValue("`" + std::string(key) + "`: " + error.what());
    }
}

// "invalid args `<key>` for command `<operation>`: <reason>"
CallFailure invalid_argument(const ServiceCall& call, std::string_view key, std::string_view reason);

// Reads one present argument; a value that does not read fails the call with `invalid_argument`.
template <class Read>
auto read_argument(const ServiceCall& call, std::string_view key, const nlohmann::json& value, Read read) {
    try {
        return read(value);
    } catch (const InvalidValue& error) {
        throw invalid_argument(call, key, error.what());
    }
}

// An optional argument: nothing when it is absent or null.
template <class Read>
auto optional_argument(const ServiceCall& call, std::string_view key, Read read)
    -> std::optional<decltype(read(call.arguments))> {
    const auto found = call.arguments.find(key);
    if (found == call.arguments.end() || found->is_null()) return std::nullopt;
    return read_argument(call, key, *found, read);
}

// A required argument: "command <operation> missing required key <key>" when it is absent.
template <class Read>
auto required_argument(const ServiceCall& call, std::string_view key, Read read) {
    const auto found = call.arguments.find(key);
    if (found == call.arguments.end()) {
        throw CallFailure("command " + call.operation + " missing required key " + std::string(key));
    }
    return read_argument(call, key, *found, read);
}

}  // namespace quillmere

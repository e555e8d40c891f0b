/*
 * Turns the loose JSON arguments of a page call into typed values, and builds the error texts the
 * page receives when they do not fit. Each reader checks the JSON type first and throws
 * InvalidValue with an "invalid type" text made by describe. The header's templates catch that
 * exception and prefix the member or argument key. invalid_argument then adds the operation name,
 * which gives the CallFailure that ends the call.
 */
#include "calls/arguments.h"

#include <limits>

namespace quillmere {
namespace {

// Names the kind of value for an error text. Scalars carry their dumped value, so 5 gives "integer
// `5`" and a string keeps the quotes that dump adds. Arrays and objects give only "sequence" or
// "map", so a large container is never printed.
std::string describe(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::null: return "null";
        case nlohmann::json::value_t::boolean: return "boolean `" + value.dump() + "`";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned: return "integer `" + value.dump() + "`";
        case nlohmann::json::value_t::number_float: return "floating point `" + value.dump() + "`";
        case nlohmann::json::value_t::string: return "string " + value.dump();
        case nlohmann::json::value_t::array: return "sequence";
        case nlohmann::json::value_t::object: return "map";
        default: return "value";
    }
}

}  // namespace

InvalidValue invalid_type(const nlohmann::json& value, std::string_view expected) {
    return InvalidValue("invalid type: " + describe(value) + ", expected " + std::string(expected));
}

std::string read_string(const nlohmann::json& value) {
    if (!value.is_string()) throw invalid_type(value, "a string");
    return value.get<std::string>();
}

bool read_bool(const nlohmann::json& value) {
    if (!value.is_boolean()) throw invalid_type(value, "a boolean");
    return value.get<bool>();
}

std::uint32_t read_u32(const nlohmann::json& value) {
    // Only JSON unsigned integers pass. A negative integer or a float such as 1.0 is refused.
    // 4294967296 is unsigned but fails the range test here, so it is refused before the narrowing
    // get can wrap it.
    if (!value.is_number_unsigned() || value.get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max()) {
        throw invalid_type(value, "u32");
    }
    return value.get<std::uint32_t>();
}

const nlohmann::json& read_object(const nlohmann::json& value) {
    if (!value.is_object()) throw invalid_type(value, "a map");
    // Returns the same reference it was given, so the caller reads members in place and the
    // argument must outlive the result.
    return value;
}

CallFailure invalid_argument(const ServiceCall& call, std::string_view key, std::string_view reason) {
    // The reason goes in as the readers wrote it, for example "`filters`: invalid type: ...", so a
    // nested member keeps its key in the text.
    return CallFailure("invalid args `" + std::string(key) + "` for command `" + call.operation + "`: " +
                       std::string(reason));
}

}  // namespace quillmere

/*
 * Turns JSON text into a reflected record and back by parsing or dumping here and leaving the
 * member-by-member work to ReadValue and WriteValueOrdered.
 */
#include "engine/scene/JsonRecords.h"

#include "engine/core/TextFile.h"
#include "engine/scene/Serialize.h"

namespace eng::detail {

namespace {
void SetError(const JsonReadOptions& opts, std::string e) {
    if (opts.error) *opts.error = std::move(e);
}

std::string ParseMessage(const std::exception& e) { return "JSON " + JsonErrorMessage(e); }
}  // namespace

JsonReadResult ReadRecordText(std::string_view text, const ValueType& type, void* dst, const JsonReadOptions& opts) {
    SetError(opts, {});
    Json j;
    try {
        j = Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        SetError(opts, ParseMessage(e));
        return JsonReadResult::Failed;
    }
    // Tested before ReadValue, because nullGivesDefault would otherwise accept a top-level null as
    // a default record.
    if (j.is_null()) return JsonReadResult::Null;
    ReadContext ctx;
    ctx.caseInsensitive = opts.caseInsensitive;
    ctx.ignoreUnknownMembers = true;
    ctx.nullGivesDefault = true;
    if (!ReadValue(type, j, dst, ctx)) {
        std::string msg;
        // ReadValue goes on past a bad member, so two wrong members give two entries, joined here
        // as member 'id': ...; member 'name': ...
        for (const auto& e : ctx.errors) {
            if (!msg.empty()) msg += "; ";
            msg += e.path.empty() ? e.message : "member '" + e.path + "': " + e.message;
        }
        SetError(opts, msg);
        return JsonReadResult::Failed;
    }
    return JsonReadResult::Value;
}

std::string WriteRecordText(const ValueType& type, const void* src, int indent) {
    return WriteValueOrdered(type, src).dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace eng::detail

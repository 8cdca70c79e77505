#pragma once
// The messages the game posts to the service, and the strict reading of their forms. Every field of a
// kind must be present once, no other field may be, and each value is bounded in size and must be
// printable UTF-8 text; anything else is refused with the reason.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace service {

enum class MessageKind { Init, GameSession, Live, Step, Report };
inline constexpr std::array kAllKinds = {MessageKind::Init, MessageKind::GameSession, MessageKind::Live,
                                         MessageKind::Step, MessageKind::Report};

// "init", "gamesession", "live", "step", "sreport": the kind's name in the store and in summaries.
const char* KindName(MessageKind kind);
// The path the game posts the kind to: "/init.aspx" ...
std::string KindPath(MessageKind kind);

struct Message {
    MessageKind kind = MessageKind::Init;
    std::int64_t receivedMs = 0;  // when the service took it, milliseconds since 1970 (UTC)
    // Fields of the form; those a kind does not carry stay empty.
    std::string uguid, lcode, sceneName, platform, stepDetail, reportCode, reportStr;
    std::int64_t stepNo = 0;

    bool operator==(const Message&) const = default;
};

// One form field as the game sends it.
struct FormField {
    const char* name;          // "UGUID"
    std::size_t maxBytes;      // longest value accepted
    std::string Message::*text;  // where a text value goes; null for STEP_NO
};
// The fields of a kind, in the order the game sends them.
const std::vector<FormField>& KindFields(MessageKind kind);
// Whether the kind's form has the field ("UGUID").
bool KindCarries(MessageKind kind, std::string_view field);

// Largest form body the service reads.
inline constexpr std::size_t kMaxFormBytes = 8192;

// Splits an application/x-www-form-urlencoded body; nullopt (with why) for a malformed escape.
std::optional<std::vector<std::pair<std::string, std::string>>> DecodeForm(std::string_view body,
                                                                          std::string* why);

// Reads a form that must carry exactly the given fields; their values in that order, or nullopt
// with why.
std::optional<std::vector<std::string>> ReadForm(std::string_view body, const std::vector<FormField>& wanted,
                                                 std::string* why);

struct ReadResult {
    std::optional<Message> message;
    std::string error;  // why the form was refused
};
// Reads a posted form as a message of the kind (receivedMs left 0).
ReadResult ReadMessage(MessageKind kind, std::string_view body);

// The rating offer's form: "LCODE".
const std::vector<FormField>& RatingOfferFields();

// Whether text is UTF-8 without control characters.
bool IsPrintableUtf8(std::string_view text);

}  // namespace service

/*
 * Reads the service's form posts into messages, strictly: each kind has a fixed set of fields, and
 * a form must give every one of them exactly once and nothing else. ReadMessage looks up the
 * kind's fields and passes them to ReadForm, which uses DecodeForm to split and unescape the body,
 * then checks each value's length and text. The values come back in the order of the wanted
 * fields, and ReadMessage relies on that to put each into its member. The first problem stops the
 * reading and leaves its reason in the error text.
 */
#include "service/Message.h"

#include <charconv>

namespace service {

namespace {

const FormField kLcode{"LCODE", 16, &Message::lcode};
const FormField kScene{"SCENE_NAME", 128, &Message::sceneName};
const FormField kUguid{"UGUID", 64, &Message::uguid};
const FormField kPlatform{"RPLATFORM", 32, &Message::platform};
const FormField kStepDetail{"STEP_DETAIL", 1024, &Message::stepDetail};
// Without a text member, ReadMessage parses this one as a number; 19 digits are the most a 64-bit
// signed value can have.
const FormField kStepNo{"STEP_NO", 19, nullptr};
const FormField kReportCode{"REPORT_CODE", 32, &Message::reportCode};
const FormField kReportStr{"REPORT_STR", 512, &Message::reportStr};

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> Unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // Both digits must be present: in "%4" the index 0 + 2 reaches the size 2, so it is
            // refused, while "%41" passes and gives 'A'.
            if (i + 2 >= text.size() || HexValue(text[i + 1]) < 0 || HexValue(text[i + 2]) < 0)
                return std::nullopt;
            out += char(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

bool ParseStepNo(std::string_view text, std::int64_t& out) {
    if (text.empty()) return false;
    // Keeps out a minus sign, which from_chars would accept.
    for (char c : text)
        if (c < '0' || c > '9') return false;
    // Still needed after the length limit: 9999999999999999999 has 19 digits but overflows, and
    // from_chars reports that.
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size();
}

// Checks one decoded value against its field.
bool CheckValue(const FormField& field, const std::string& value, std::string* why) {
    // The limit applies to decoded bytes, so "%41" counts as one and an accented letter in UTF-8
    // as two.
    if (value.size() > field.maxBytes) {
        *why = std::string(field.name) + " is longer than " + std::to_string(field.maxBytes) + " bytes";
        return false;
    }
    if (!IsPrintableUtf8(value)) {
        *why = std::string(field.name) + " is not printable UTF-8 text";
        return false;
    }
    return true;
}

}  // namespace

const char* KindName(MessageKind kind) {
    switch (kind) {
        case MessageKind::Init: return "init";
        case MessageKind::GameSession: return "gamesession";
        case MessageKind::Live: return "live";
        case MessageKind::Step: return "step";
        case MessageKind::Report: return "sreport";
    }
    return "?";
}

std::string KindPath(MessageKind kind) { return std::string("/") + KindName(kind) + ".aspx"; }

const std::vector<FormField>& KindFields(MessageKind kind) {
    // Built once on first use and kept for the whole run, so the returned reference stays valid.
    static const std::vector<FormField> init{kLcode, kScene, kUguid, kPlatform};
    static const std::vector<FormField> session{kUguid, kPlatform, kLcode};
    static const std::vector<FormField> live{kScene, kUguid};
    static const std::vector<FormField> step{kUguid, kStepDetail, kStepNo};
    static const std::vector<FormField> report{kUguid, kReportCode, kReportStr, kPlatform};
    switch (kind) {
        case MessageKind::Init: return init;
        case MessageKind::GameSession: return session;
        case MessageKind::Live: return live;
        case MessageKind::Step: return step;
        case MessageKind::Report: return report;
    }
    return init;
}

bool KindCarries(MessageKind kind, std::string_view field) {
    for (const FormField& f : KindFields(kind))
        if (field == f.name) return true;
    return false;
}

// Decodes by hand, one character per round: the lead byte gives the number of continuation bytes
// and the top bits of the code point. Empty text passes.
bool IsPrintableUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7f) return false;
            ++i;
            continue;
        }
        int extra;
        std::uint32_t cp;
        if ((c & 0xe0) == 0xc0) {
            extra = 1;
            cp = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            extra = 2;
            cp = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off at the end of the text is refused before its bytes are read.
        if (i + extra >= text.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xc0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            cp = (cp << 6) | (cc & 0x3f);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not text; C1 controls are refused too.
        static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // The bytes C0 AF would give 0x2F, below the two-byte minimum of 0x80, so this second
        // spelling of '/' is refused.
        if (cp < kMin[extra] || (cp >= 0xd800 && cp <= 0xdfff) || cp > 0x10ffff) return false;
        if (cp >= 0x80 && cp < 0xa0) return false;
        i += extra + 1;
    }
    return true;
}

std::optional<std::vector<std::pair<std::string, std::string>>> DecodeForm(std::string_view body,
                                                                          std::string* why) {
    std::vector<std::pair<std::string, std::string>> out;
    while (!body.empty()) {
        auto amp = body.find('&');
        std::string_view pair = body.substr(0, amp);
        body = amp == std::string_view::npos ? std::string_view{} : body.substr(amp + 1);
        // Skips the gaps left by a doubled or leading '&'.
        if (pair.empty()) continue;
        auto eq = pair.find('=');
        // Unescaping comes after the split, so %26 and %3D stay part of a name or value.
        auto name = Unescape(pair.substr(0, eq));
        // A name without '=' counts as given with an empty value.
        auto value = eq == std::string_view::npos ? std::optional<std::string>("") : Unescape(pair.substr(eq + 1));
        if (!name || !value) {
            *why = "malformed %-escape in the form";
            return std::nullopt;
        }
        out.emplace_back(std::move(*name), std::move(*value));
    }
    return out;
}

std::optional<std::vector<std::string>> ReadForm(std::string_view body, const std::vector<FormField>& wanted,
                                                 std::string* why) {
    // Checked before decoding, so an oversized body costs no further work.
    if (body.size() > kMaxFormBytes) {
        *why = "the form is larger than " + std::to_string(kMaxFormBytes) + " bytes";
        return std::nullopt;
    }
    auto fields = DecodeForm(body, why);
    if (!fields) return std::nullopt;
    // An unset slot means not seen yet, which keeps a missing field apart from one given empty.
    std::vector<std::optional<std::string>> values(wanted.size());
    for (auto& [name, value] : *fields) {
        std::size_t i = 0;
        while (i < wanted.size() && name != wanted[i].name) ++i;
        // The name is echoed only when it is short and printable, so the error text stays so too.
        if (i == wanted.size()) {
            *why = IsPrintableUtf8(name) && name.size() <= 32 ? "unknown field " + name : "unknown field";
            return std::nullopt;
        }
        if (values[i]) {
            *why = "field " + name + " given twice";
            return std::nullopt;
        }
        if (!CheckValue(wanted[i], value, why)) return std::nullopt;
        values[i] = std::move(value);
    }
    std::vector<std::string> out;
    out.reserve(wanted.size());
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (!values[i]) {
            *why = std::string("missing field ") + wanted[i].name;
            return std::nullopt;
        }
        out.push_back(std::move(*values[i]));
    }
    return out;
}

ReadResult ReadMessage(MessageKind kind, std::string_view body) {
    ReadResult r;
    const auto& wanted = KindFields(kind);
    auto values = ReadForm(body, wanted, &r.error);
    if (!values) return r;
    Message m;
    m.kind = kind;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        // Slot i of the values belongs to field i of the wanted list.
        if (wanted[i].text) {
            m.*(wanted[i].text) = std::move((*values)[i]);
        } else if (!ParseStepNo((*values)[i], m.stepNo)) {
            r.error = std::string(wanted[i].name) + " is not a whole number";
            return r;
        }
    }
    r.message = std::move(m);
    return r;
}

const std::vector<FormField>& RatingOfferFields() {
    // The list for a form that is not one of the message kinds; it can be passed to ReadForm
    // directly.
    static const std::vector<FormField> fields{kLcode};
    return fields;
}

}  // namespace service

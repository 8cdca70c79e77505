/*
 * Builds and reads form-encoded bodies and joins service addresses. Encode and Decode handle the
 * '&' and '=' structure and leave each name and value to FormEscape and FormUnescape, so field
 * text may itself contain those separators.
 */
#include "engine/net/WebForm.h"

namespace engine {

namespace {
constexpr char kHex[] = "0123456789ABCDEF";

// Accepts both cases, though FormEscape writes upper case; -1 marks a character that is no hex
// digit.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::string FormEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Must be unsigned: a byte above 127 in a signed char would make c >> 4 a negative index
        // into kHex. Byte 0xE9 becomes "%E9".
        auto c = static_cast<unsigned char>(ch);
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' ||
                    c == '-' || c == '.' || c == '_';
        if (keep) {
            out += ch;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string FormUnescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            // Both digits must exist and be valid; otherwise the '%' is copied as it is, so "%4"
            // and "%zz" come through unchanged.
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
                   HexValue(text[i + 2]) >= 0) {
            out += char(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

void WebForm::AddField(std::string_view name, std::string_view value) {
    fields_.emplace_back(std::string(name), std::string(value));
}

std::string WebForm::Encode() const {
    std::string out;
    for (const auto& [name, value] : fields_) {
        // Testing out is enough, since even a field with empty name and value has written its '='.
        if (!out.empty()) out += '&';
        out += FormEscape(name);
        out += '=';
        out += FormEscape(value);
    }
    return out;
}

// Splits before unescaping, so an escaped %26 or %3D stays inside its field. "a=1&&b" gives ("a",
// "1") and ("b", ""), and "a=b=c" gives the value "b=c".
std::vector<WebForm::Field> WebForm::Decode(std::string_view body) {
    std::vector<Field> out;
    while (!body.empty()) {
        auto amp = body.find('&');
        std::string_view pair = body.substr(0, amp);
        body = amp == std::string_view::npos ? std::string_view{} : body.substr(amp + 1);
        if (pair.empty()) continue;
        auto eq = pair.find('=');
        if (eq == std::string_view::npos)
            out.emplace_back(FormUnescape(pair), std::string());
        else
            out.emplace_back(FormUnescape(pair.substr(0, eq)), FormUnescape(pair.substr(eq + 1)));
    }
    return out;
}

std::string ServiceUrl(std::string_view host, std::string_view path) {
    while (!host.empty() && (host.front() == ' ' || host.front() == '\t')) host.remove_prefix(1);
    while (!host.empty() && (host.back() == ' ' || host.back() == '\t' || host.back() == '/'))
        host.remove_suffix(1);
    if (host.empty()) return {};
    std::string url =
        host.find("://") == std::string_view::npos ? "http://" + std::string(host) : std::string(host);
    if (!path.empty() && path.front() != '/') url += '/';
    url += path;
    return url;
}

}  // namespace engine

#pragma once
// A form for a POST request, built field by field and sent form-encoded
// (application/x-www-form-urlencoded) with the fields in the order they were added.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class WebForm {
  public:
    using Field = std::pair<std::string, std::string>;

    void AddField(std::string_view name, std::string_view value);
    void AddField(std::string_view name, long long value) { AddField(name, std::to_string(value)); }
    const std::vector<Field>& fields() const { return fields_; }
    bool empty() const { return fields_.empty(); }

    // "name=value&..." with each name and value escaped.
    std::string Encode() const;
    // Reads an encoded body back into its fields; a malformed escape is kept as it stands.
    static std::vector<Field> Decode(std::string_view body);

  private:
    std::vector<Field> fields_;
};

// Form escaping of one name or value: letters, digits and "*-._" stay, a space becomes '+', every
// other byte becomes %XX.
std::string FormEscape(std::string_view text);
std::string FormUnescape(std::string_view text);

// A service address: host is "name[:port]" (plain HTTP is assumed) or a URL prefix
// ("https://name:port/base"); path starts with '/'. An empty host gives an empty result.
std::string ServiceUrl(std::string_view host, std::string_view path);

}  // namespace engine

#pragma once
// Resolves the player's location code: the stored one, or a lookup of the IP-geolocation line
// service. A failed lookup, or a reply without a country code, gives "ERR", which is stored, so the next
// start-up looks again.
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

class GetLocaleCode : public engine::Component {
  public:
    static inline engine::Ref<GetLocaleCode> Location;
    bool ReadEn = false;
    std::string LocationCode = "ERR";
    std::string REQU = "";
    bool request = false;

    void Awake() override { Location = this; }
    void Start() override;
    void Update() override;

    // The country code of a line-service reply: the third non-empty line, without the blanks around it,
    // when it is two capital letters; "ERR" otherwise (the reply is from outside: nothing else is kept).
    static std::string CodeFromReply(std::string_view reply);
    static bool IsCountryCode(std::string_view code);

  private:
    engine::Routine Lookup();
};

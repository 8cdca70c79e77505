/*
 * Builds the coin, level, damage and dialog widgets from layout files and connects them to their
 * game components. GarageStatus and MapStatus follow one course: create the keepers, build the
 * layout under the given root, then find widgets by path and store them in the components.
 * ScenePopups and MapStatus load popup templates by the names under which RegisterPopups stores
 * their builders, so the registration has to come first.
 */
#include "content/ui/PlayerStatus.h"

#include <memory>

#include "content/Content.h"
#include "content/ui/GarageOnline.h"
#include "content/ui/Layouts.h"
#include "engine/core/Templates.h"
#include "engine/ui/Tweens.h"
#include "engine/ui/Widgets.h"
#include "game/garage/CoinLabel.h"
#include "game/garage/Dialog.h"
#include "game/garage/LevelSystem.h"
#include "game/garage/MoneyManager.h"
#include "game/vehicle/DamageSystem.h"

namespace content {

namespace {

using namespace engine;

constexpr const char* kPopups = "popups.json";

// Both callers run this before building their layout, so the two keepers exist by the time the
// label and level components are added.
void Keepers() {
    GameObject::Create("MoneyManager")->AddComponent<MoneyManager>();
    GameObject::Create("LevelSystem")->AddComponent<LevelSystem>();
}

// The coin label with its not-enough-coins pulse (a quick swell, played on a blink).
void Coins(GameObject* label) {
    auto* pulse = label->AddComponent<TweenScale>();
    pulse->from = {1, 1, 1};
    pulse->to = {1.25f, 1.25f, 1};
    pulse->duration = 0.15f;
    pulse->style = UITweener::Style::PingPong;
    // Left disabled so that the label does not start pulsing as soon as it is built.
    pulse->SetEnabled(false);
    label->AddComponent<CoinLabel>();
    label->AddComponent<LowCoinAnimation>();
}

// A popup template: the layout's copy, with its buttons answering through the popup's component.
template <class Message>
void RegisterPopup(const std::string& path, const std::string& name,
                   std::initializer_list<std::pair<const char*, void (Message::*)()>> answers) {
    // The array behind an initializer list is gone once the registering call ends, while the
    // builder runs later. The answers are therefore copied into a vector that the lambda owns.
    std::vector<std::pair<std::string, void (Message::*)()>> list(answers.begin(), answers.end());
    Templates::Register(path, [name, list] {
        // The actions must be ready before BuildTemplate, but the component they call is added
        // only after it. Each action captures this shared holder, which is filled once the
        // component exists; until then a click does nothing.
        auto message = std::make_shared<Ref<Message>>();
        UIActions actions;
        for (const auto& [action, answer] : list)
            actions[action] = [message, answer = answer] {
                if (*message) ((*message).get()->*answer)();
            };
        const UILayout layout = ui::ReadLayout(kPopups);
        GameObject* popup = layout.BuildTemplate(name, nullptr, actions);
        auto* m = popup->AddComponent<Message>();
        *message = m;
        m->messageText = UIFind<UILabel>(popup, "Message", layout.file());
        // Compiled only for message types that have a titleText member, so the other types need no
        // "Title" child in their layout.
        if constexpr (requires { m->titleText; }) m->titleText = UIFind<UILabel>(popup, "Title", layout.file());
        return popup;
    });
}

}  // namespace

void GarageStatus(GameObject* uiRoot) {
    Keepers();
    const UILayout layout = ui::ReadLayout("garage_status.json");
    // Has to come before the lookups, because paths such as "Coins/Label" exist under uiRoot only
    // once the layout is built there.
    layout.Build(uiRoot);
    Coins(UIFind(uiRoot, "Coins/Label", layout.file()));
    auto* view = UIFind(uiRoot, "LevelView", layout.file())->AddComponent<GarageLevelView>();
    view->LevelLB = UIFind<UILabel>(uiRoot, "LevelView/Level", layout.file());
    view->LevelSlider = UIFind<UISprite>(uiRoot, "LevelView/Bar/Fill", layout.file());
}

void MapStatus(GameObject* uiRoot) {
    Keepers();
    const UILayout layout = ui::ReadLayout("map_status.json");
    layout.Build(uiRoot);
    Coins(UIFind(uiRoot, "Coins/Label", layout.file()));
    auto* level = UIFind(uiRoot, "LevelPanel", layout.file())->AddComponent<LevelUPGui>();
    level->Body = UIFind(uiRoot, "LevelPanel/Body", layout.file());
    level->LevelNo = UIFind<UILabel>(uiRoot, "LevelPanel/Body/Level", layout.file());
    level->LevelSlider = UIFind<UISprite>(uiRoot, "LevelPanel/Body/Bar/Fill", layout.file());
    auto* damage = AddUIChild(uiRoot, "DamagePopup")->AddComponent<DamagePopup>();
    // The builder behind this name takes its item from the same map_status.json, so a change to
    // that file can affect both the panel and the damage items.
    damage->ShowDamageTemplate = Resources::Load(DamagePopup::kTemplate);
}

void ScenePopups(GameObject* uiRoot) {
    auto* dialog = AddUIChild(uiRoot, "Dialog")->AddComponent<Dialog>();
    dialog->Info = Resources::Load(Dialog::kYesNoTemplate);
    dialog->Confirm = Resources::Load(Dialog::kConfirmTemplate);
    dialog->Pozitive = Resources::Load(Dialog::kPozitiveTemplate);
    dialog->Negative = Resources::Load(Dialog::kNegativeTemplate);
    AdvertScreen(uiRoot);
}

void RegisterPopups() {
    RegisterPopup<MessageYesNo>(Dialog::kYesNoTemplate, "YesNo",
                                {{"Yes", &MessageYesNo::ClickYesButton}, {"No", &MessageYesNo::ClickNoButton}});
    RegisterPopup<MessageConfirm>(
        Dialog::kConfirmTemplate, "Confirm",
        {{"Confirm", &MessageConfirm::ClickConfirmButton}, {"Cancel", &MessageConfirm::ClickCancelButton}});
    // These two pass no answers, so their action map stays empty; their message label is still
    // filled in like the others.
    RegisterPopup<MessagePozitive>(Dialog::kPozitiveTemplate, "Pozitive", {});
    RegisterPopup<MessageNagative>(Dialog::kNegativeTemplate, "Negative", {});
    // Registered directly and not through RegisterPopup, because the item comes from another
    // layout file and has a "Price" label where the popups have "Message".
    Templates::Register(DamagePopup::kTemplate, [] {
        const UILayout layout = ui::ReadLayout("map_status.json");
        GameObject* item = layout.BuildTemplate("DamageItem", nullptr);
        item->AddComponent<ShowDamageItem>()->priceLB = UIFind<UILabel>(item, "Price", layout.file());
        return item;
    });
}

}  // namespace content

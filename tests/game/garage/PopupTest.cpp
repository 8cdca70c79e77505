// The shared popups: localised texts, answers on their events, and the notices that go by themselves.
#include <gtest/gtest.h>

#include "GarageFixture.h"
#include "engine/core/Templates.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Widgets.h"
#include "game/garage/Dialog.h"

namespace garagetest {
namespace {

using namespace engine;

constexpr const char* kTexts = R"({"languages": ["English", "Turkish"], "texts": {
  "BUY_CAR": {"English": "Buy this car?", "Turkish": "Bu araba alınsın mı?"},
  "SHOP": {"English": "Shop", "Turkish": "Dükkan"},
  "NO_COINS": {"English": "Not enough coins", "Turkish": "Yetersiz jeton"}}})";

// A popup root with its message component and two labels.
template <class M>
GameObject* PopupTree(const char* name) {
    // The child names "Message" and "Title" given below are the ones Label() looks up through
    // Find, so both sides must change together.
    GameObject* g = GameObject::Create(name);
    auto* m = g->AddComponent<M>();
    auto label = [&](const char* n) {
        GameObject* l = GameObject::Create(n);
        l->transform()->SetParent(g->transform(), false);
        return l->AddComponent<UILabel>();
    };
    m->messageText = label("Message");
    // The requires test is settled for each M at compile time, so a message type without a
    // titleText member still compiles and simply gets no title label.
    if constexpr (requires { m->titleText; }) m->titleText = label("Title");
    return g;
}

class PopupTest : public GarageTest {
  protected:
    // The four paths are registered before Build runs, because the lambda loads the dialog's
    // popups by those same paths. Each factory makes a fresh tree when it is called.
    PopupTest() {
        Localization::LoadText(kTexts);
        Templates::Register("test/YesNo", [] { return PopupTree<MessageYesNo>("YesNo"); });
        Templates::Register("test/Confirm", [] { return PopupTree<MessageConfirm>("Confirm"); });
        Templates::Register("test/Pozitive", [] { return PopupTree<MessagePozitive>("Pozitive"); });
        Templates::Register("test/Negative", [] { return PopupTree<MessageNagative>("Negative"); });
        dialog = Build([] {
            GameObject* root = CreateUIRoot();
            auto* d = AddUIChild(root, "Dialog")->AddComponent<Dialog>();
            d->Info = Resources::Load("test/YesNo");
            d->Confirm = Resources::Load("test/Confirm");
            d->Pozitive = Resources::Load("test/Pozitive");
            d->Negative = Resources::Load("test/Negative");
            return d;
        });
    }
    // Texts are loaded through static calls and so outlive the fixture; unloading keeps them from
    // reaching the next test.
    ~PopupTest() override { Localization::Unload(); }
    static std::string Label(GameObject* popup, const char* name) {
        return popup->transform()->Find(name)->gameObject()->GetComponent<UILabel>()->text();
    }
    Dialog* dialog = nullptr;
};

TEST_F(PopupTest, AYesNoQuestionShowsLocalisedTextsAndAnswersOnceWithItsKey) {
    std::vector<std::pair<Vardo::PopupResult, std::string>> answers;
    // The event is static while the handler writes to a local. The connection is declared after
    // the vector, so it is dropped first and no late answer can reach a dead vector.
    ScopedConnection c = MessageYesNo::yesNoResult.Subscribe(
        [&](Vardo::PopupResult r, const std::string& key) { answers.emplace_back(r, key); });
    Localization::SetLanguage("Turkish");
    // Held as a Ref because the test outlives the popup: the Ref turns false once the object is
    // destroyed, which the last check relies on.
    Ref<GameObject> popup = dialog->YesNoOpen("BUY_CAR", "SHOP", "car-7");
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->transform()->parent(), UIRoot::First()->transform());
    EXPECT_EQ(Label(popup, "Message"), "Bu araba alınsın mı?");
    EXPECT_EQ(Label(popup, "Title"), "Dükkan");
    auto* m = popup->GetComponent<MessageYesNo>();
    // No is clicked before Yes, so a single stored NO proves that the first click wins, not the
    // last.
    m->ClickNoButton();
    m->ClickYesButton();  // a second tap before it goes counts for nothing
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].first, Vardo::PopupResult::NO);
    EXPECT_EQ(answers[0].second, "car-7");
    // The two waits bracket the closing: still there 0.2 s after the answer, gone by 0.3 s.
    Seconds(0.2);
    EXPECT_TRUE(popup);
    Seconds(0.1);
    EXPECT_FALSE(popup);
}

TEST_F(PopupTest, AConfirmQuestionAnswersConfirmOrCancel) {
    std::vector<Vardo::PopupResult> answers;
    ScopedConnection c = MessageConfirm::confirmResult.Subscribe([&](Vardo::PopupResult r) { answers.push_back(r); });
    GameObject* first = dialog->ConfirmOpen("BUY_CAR", "SHOP");
    EXPECT_EQ(Label(first, "Message"), "Buy this car?");
    first->GetComponent<MessageConfirm>()->ClickConfirmButton();
    // No time passes between the two questions, so this one opens and answers without waiting for
    // the first to close. The results must arrive in click order.
    dialog->ConfirmOpen("BUY_CAR", "SHOP")->GetComponent<MessageConfirm>()->ClickCancelButton();
    EXPECT_EQ(answers, (std::vector<Vardo::PopupResult>{Vardo::PopupResult::CONFIRM, Vardo::PopupResult::CANCEL}));
}

TEST_F(PopupTest, NoticesGoAfterASecondAndTheNegativeOneReportsItsKey) {
    std::vector<std::string> off;
    ScopedConnection c = MessageNagative::onMessageBoxOff.Subscribe([&](const std::string& key) { off.push_back(key); });
    // The first argument is the message and the second the title, hence "Shop" under "Message"
    // below. Only the negative notice takes a third argument, the key it reports.
    Ref<GameObject> good = dialog->PozitiveOpen("SHOP", "BUY_CAR");
    Ref<GameObject> bad = dialog->NegativeOpen("NO_COINS", "SHOP", "buy");
    EXPECT_EQ(Label(good, "Message"), "Shop");
    EXPECT_EQ(Label(bad, "Message"), "Not enough coins");
    // Checks at 0.9 s and 1.05 s enclose the one-second life. The key must not be reported while
    // the notice still shows.
    Seconds(0.9);
    EXPECT_TRUE(good && bad);
    EXPECT_TRUE(off.empty());
    Seconds(0.15);
    EXPECT_FALSE(good);
    EXPECT_FALSE(bad);
    // Exactly one entry: the positive notice closes in the same wait and adds nothing to this
    // event.
    EXPECT_EQ(off, std::vector<std::string>{"buy"});
}

TEST_F(PopupTest, APopupTheSceneDidNotGiveOpensNothingAndSaysSo) {
    // Info is the slot YesNoOpen takes its popup from; emptied, the call must return null and log,
    // not crash.
    dialog->Info = nullptr;
    EXPECT_EQ(dialog->YesNoOpen("BUY_CAR", "SHOP", "k"), nullptr);
    EXPECT_TRUE(ConsoleHas("no yes/no popup"));
}

}  // namespace
}  // namespace garagetest

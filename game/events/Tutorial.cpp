/*
 * Pages through the tutorial pictures, with pageIndex as the one state that the picture and both
 * buttons are set from.
 */
#include "game/events/Tutorial.h"

#include "engine/prefs/PlayerPrefs.h"

using namespace engine;

void Tutorial::Start() {
    if (PlayerPrefs::GetInt(ShownKey(mapNo), 0) != 0) return;
    // Stored before the panel opens, so leaving the map without closing it still counts as shown.
    PlayerPrefs::SetInt(ShownKey(mapNo), 1);
    OpenPanel();
}

void Tutorial::OpenPanel() {
    if (BodyPanel) BodyPanel->SetActive(true);
    pageIndex = 0;
    ShowPage();
    FixButtons();
    if (BackButton) BackButton->SetActive(false);
}

void Tutorial::NextClick() {
    if (pageIndex + 1 < int(PageImages.size())) {
        ++pageIndex;
        ShowPage();
    }
    FixButtons();
}

void Tutorial::BackClick() {
    if (pageIndex > 0) {
        --pageIndex;
        ShowPage();
    }
    FixButtons();
}

void Tutorial::CloseTutorial() {
    if (BodyPanel) BodyPanel->SetActive(false);
}

void Tutorial::ShowPage() {
    if (ViewPanel && pageIndex < int(PageImages.size())) ViewPanel->mainTexture = PageImages[std::size_t(pageIndex)];
}

void Tutorial::FixButtons() {
    // With 3 pictures last is 2: page 0 offers next, page 1 both buttons, page 2 back. With none
    // it is -1 and both stay hidden.
    const int last = int(PageImages.size()) - 1;
    if (BackButton) BackButton->SetActive(pageIndex > 0);
    if (NextButton) NextButton->SetActive(pageIndex < last);
}

void TutorialButton::OnClick() {
    if (Tutorial::Instance) Tutorial::Instance->OpenPanel();
}

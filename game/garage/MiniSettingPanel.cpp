#include "game/garage/MiniSettingPanel.h"

#include "game/data/DB.h"

void MiniSettingPanel::SetMiniSetting(const Data::GameSetting& record) {
    DB::Save_Setting(record);
    controlSetting = DB::Read_Setting();
    Panel_OnChangeMiniSetting.Raise(controlSetting);
}

Data::GameSetting MiniSettingPanel::GetMiniSetting() {
    controlSetting = DB::Read_Setting();
    return controlSetting;
}

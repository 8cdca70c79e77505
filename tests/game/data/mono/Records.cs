// The save records as the platform declares them: the reference the stored format is checked against.
using System;
using System.Collections.Generic;

namespace Vardo {
public enum ControlType { STEERINGWHEEL = 0, ACCELERATION = 1, BUTTONS = 2 }
public enum ControlStyle { LEFT = 0, RIGHT = 1 }
}

public static class Data {
    [Serializable] public class PartsData {
        public bool[] pFront = new bool[3];
        public bool[] pBack = new bool[3];
        public bool[] pLights = new bool[3];
        public bool[] pSnorkels = new bool[3];
    }
    [Serializable] public class UpgradeStep { public int CurrentStep; }
    [Serializable] public class MyLevel { public int CurrentLevel = 1; public float UpValue; public string LastUpGuidID = ""; }
    [Serializable] public class MyLevelV2 { public int CurrentLevel = 1; public float UpValue; public string LastUpGuidID = ""; }
    [Serializable] public class FuelStorage { public int Fuel; public int currentFuel; }
    [Serializable] public class CarColor {
        public float HValue; public float SValue; public float VValue; public float SmoothnessValue; public float MetallicValue;
    }
    [Serializable] public class GameSetting {
        public Vardo.ControlStyle ControlStyle;
        public Vardo.ControlType ControlType;
        public bool EnSlideAccelerator;
        public float sfxSound = 0.5f;
        public float carSound = 0.5f;
        public float atmosphericSound = 0.5f;
        public float graphicsQuality = 0.8f;
        public float shadowQuality = 0.3f;
        public bool showFps;
        public bool softBody;
    }
    [Serializable] public class CarLightData {
        public int frontIndex; public int backIndex;
        public byte fR; public byte fG; public byte fB;
        public byte bR; public byte bG; public byte bB;
    }
    [Serializable] public class TuningData {
        public float WheelSize; public float WheelOffset; public float SuspansionLength; public float SuspansionForce;
        public float WheelFrontPressure; public float WHeelRearPressure;
    }
    [Serializable] public class MoneyCase { public int Coin = 50000; }
    [Serializable] public class MoneyCaseV2 { public int Coin = 50000; }
    [Serializable] public class WheelSetData { public int WheelIndex; public int RimIndex; }
    [Serializable] public class DailyGif { public int GifIndex; public string DateStr; }
    [Serializable] public class CarPurchaseList { public List<string> purchaseKeyList; }
    [Serializable] public class KitPartData { public int FrontKit = -1; public int BackKit = -1; public int Snorkel = -1; public int LightKit = -1; }
}

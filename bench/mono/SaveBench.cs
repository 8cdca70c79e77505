// The platform's side of bench/save_vs_mono.sh: the round trip of every save record (serialise,
// Base64, Base64 back, deserialise) on Mono's BinaryFormatter, printed as rutmark save bench prints
// ours. The records are the same: each type as constructed, the owned-car list holding the six
// starter cars.
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Runtime.Serialization.Formatters.Binary;

static class SaveBench {
    static readonly string[] Names = {
        "PartsData", "UpgradeStep", "MyLevel", "MyLevelV2", "FuelStorage", "CarColor", "GameSetting", "CarLightData",
        "TuningData", "MoneyCase", "MoneyCaseV2", "WheelSetData", "DailyGif", "CarPurchaseList", "KitPartData"};

    static void Main(string[] args) {
        int iterations = args.Length > 0 ? int.Parse(args[0]) : 20000;
        var formatter = new BinaryFormatter();
        foreach (var name in Names) {
            var record = Activator.CreateInstance(typeof(Data).Assembly.GetType("Data+" + name, true));
            var list = record as Data.CarPurchaseList;
            if (list != null)
                list.purchaseKeyList = new List<string> { "UAZ_315195_Hunter_2012", "International_Scout_II_1976",
                    "Mahindra_Thar_2010", "Lada_Niva_1990", "Zil_Truck_2015", "Land-Rover_Discovery_2003" };
            long sink = 0;
            Action roundTrip = () => {
                var ms = new MemoryStream();
                formatter.Serialize(ms, record);
                string text = Convert.ToBase64String(ms.ToArray());
                var back = formatter.Deserialize(new MemoryStream(Convert.FromBase64String(text)));
                sink += text.Length + (back != null ? 1 : 0);
            };
            for (int i = 0; i < Math.Min(iterations, 1000); i++) roundTrip();
            var watch = Stopwatch.StartNew();
            for (int i = 0; i < iterations; i++) roundTrip();
            double us = watch.Elapsed.TotalMilliseconds * 1000.0 / iterations;
            if (sink == 0) throw new Exception("nothing measured");
            Console.WriteLine("{\"record\":\"" + name + "\",\"us_per_roundtrip\":" +
                              us.ToString("0.0000", System.Globalization.CultureInfo.InvariantCulture) + "}");
        }
    }
}

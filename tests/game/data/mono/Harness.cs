// Runs records through the platform's BinaryFormatter for the conformance tests. One command a line:
//   E <Record> <field>...   ->  OK <base64>          (a new record, fields set in declared order)
//   D <base64>              ->  OK <Record> <field>...  or  ERR <message>
// Fields: i:<int> u8:<byte> b:0|1 f:<8 hex digits of the float's bits> e:<int> s:<hex of UTF-8>
// ba:<0|1...> l:<count>:<hex>,<hex>... and null. Strings are interned, as literals are.
using System;
using System.Collections.Generic;
using System.IO;
using System.Reflection;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

static class Harness {
    static byte[] Hex(string h) {
        var b = new byte[h.Length / 2];
        for (int i = 0; i < b.Length; i++) b[i] = Convert.ToByte(h.Substring(2 * i, 2), 16);
        return b;
    }
    static string ToHex(byte[] b) {
        var sb = new StringBuilder();
        foreach (var x in b) sb.Append(x.ToString("x2"));
        return sb.ToString();
    }
    static string Str(string hex) { return string.Intern(Encoding.UTF8.GetString(Hex(hex))); }

    static FieldInfo[] Fields(Type t) { return t.GetFields(BindingFlags.Public | BindingFlags.Instance); }

    static object Parse(string tok, Type type) {
        if (tok == "null") return null;
        int c = tok.IndexOf(':');
        string kind = tok.Substring(0, c), v = tok.Substring(c + 1);
        switch (kind) {
            case "i": return int.Parse(v);
            case "u8": return byte.Parse(v);
            case "b": return v == "1";
            case "e": return Enum.ToObject(type, int.Parse(v));
            case "f": return BitConverter.ToSingle(BitConverter.GetBytes(Convert.ToUInt32(v, 16)), 0);
            case "s": return Str(v);
            case "ba": {
                var a = new bool[v.Length];
                for (int i = 0; i < v.Length; i++) a[i] = v[i] == '1';
                return a;
            }
            case "l": {
                int c2 = v.IndexOf(':');
                int n = int.Parse(v.Substring(0, c2));
                var items = v.Substring(c2 + 1).Split(',');
                var list = new List<string>();
                for (int i = 0; i < n; i++) list.Add(Str(items[i]));
                return list;
            }
        }
        throw new Exception("bad field " + tok);
    }

    static string Format(object o) {
        if (o == null) return "null";
        if (o is int) return "i:" + o;
        if (o is byte) return "u8:" + o;
        if (o is bool) return (bool)o ? "b:1" : "b:0";
        if (o is Enum) return "e:" + Convert.ToInt32(o);
        if (o is float) return "f:" + BitConverter.ToUInt32(BitConverter.GetBytes((float)o), 0).ToString("x8");
        if (o is string) return "s:" + ToHex(Encoding.UTF8.GetBytes((string)o));
        if (o is bool[]) {
            var sb = new StringBuilder("ba:");
            foreach (var b in (bool[])o) sb.Append(b ? '1' : '0');
            return sb.ToString();
        }
        if (o is List<string>) {
            var l = (List<string>)o;
            var parts = new List<string>();
            foreach (var s in l) parts.Add(ToHex(Encoding.UTF8.GetBytes(s)));
            return "l:" + l.Count + ":" + string.Join(",", parts.ToArray());
        }
        throw new Exception("cannot format " + o.GetType());
    }

    static void Main() {
        var asm = typeof(Data).Assembly;
        var formatter = new BinaryFormatter();
        string line;
        while ((line = Console.ReadLine()) != null) {
            var parts = line.Split(' ');
            try {
                if (parts[0] == "E") {
                    var type = asm.GetType("Data+" + parts[1], true);
                    var record = Activator.CreateInstance(type);
                    var fields = Fields(type);
                    for (int i = 0; i < fields.Length; i++) fields[i].SetValue(record, Parse(parts[2 + i], fields[i].FieldType));
                    var ms = new MemoryStream();
                    formatter.Serialize(ms, record);
                    Console.WriteLine("OK " + Convert.ToBase64String(ms.ToArray()));
                } else {
                    var record = formatter.Deserialize(new MemoryStream(Convert.FromBase64String(parts[1])));
                    var type = record.GetType();
                    var sb = new StringBuilder("OK " + type.FullName.Substring(5));
                    foreach (var f in Fields(type)) sb.Append(' ').Append(Format(f.GetValue(record)));
                    Console.WriteLine(sb.ToString());
                }
            } catch (Exception e) {
                Console.WriteLine("ERR " + e.GetType().Name + ": " + e.Message.Replace('\n', ' '));
            }
        }
    }
}

/*
 * Builds and compares the in-memory object graph behind the binary stream code, and checks text
 * for valid UTF-8. Each Add method appends one object to the flat table and returns its position,
 * which Value::Ref can then store in a parent, so adding children first lets the parent be built
 * with its values ready. Positions stay valid while the table only grows, but a reference to an
 * Object may not survive the next append. Text interning sits on top of the plain string append
 * and keeps its own lookup tables.
 */
#include "engine/serial/Nrbf.h"

namespace engine::nrbf {

// The 0 result doubles as the test for an unsupported type: ArrayLength guards its division with
// it and the reader rejects the type, so a type needs a size here before it can be read.
size_t PrimitiveSize(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Boolean:
        case PrimitiveType::Byte:
        case PrimitiveType::SByte:
            return 1;
        case PrimitiveType::Int16:
        case PrimitiveType::UInt16:
            return 2;
        case PrimitiveType::Int32:
        case PrimitiveType::UInt32:
        case PrimitiveType::Single:
            return 4;
        case PrimitiveType::Int64:
        case PrimitiveType::UInt64:
        case PrimitiveType::Double:
            return 8;
        default:
            return 0;
    }
}

const char* PrimitiveTypeName(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Boolean:
            return "System.Boolean";
        case PrimitiveType::Byte:
            return "System.Byte";
        case PrimitiveType::Char:
            return "System.Char";
        case PrimitiveType::Decimal:
            return "System.Decimal";
        case PrimitiveType::Double:
            return "System.Double";
        case PrimitiveType::Int16:
            return "System.Int16";
        case PrimitiveType::Int32:
            return "System.Int32";
        case PrimitiveType::Int64:
            return "System.Int64";
        case PrimitiveType::SByte:
            return "System.SByte";
        case PrimitiveType::Single:
            return "System.Single";
        case PrimitiveType::TimeSpan:
            return "System.TimeSpan";
        case PrimitiveType::DateTime:
            return "System.DateTime";
        case PrimitiveType::UInt16:
            return "System.UInt16";
        case PrimitiveType::UInt32:
            return "System.UInt32";
        case PrimitiveType::UInt64:
            return "System.UInt64";
        case PrimitiveType::Null:
            return "null";
        case PrimitiveType::String:
            return "System.String";
    }
    return "unknown";
}

// Fields the kind does not use are ignored, so a String member left with the default Int32
// primitive still equals MemberType::String(), which sets Null there.
bool MemberType::operator==(const MemberType& o) const {
    if (kind != o.kind) return false;
    switch (kind) {
        case BinaryType::Primitive:
        case BinaryType::PrimitiveArray:
            return primitive == o.primitive;
        case BinaryType::SystemClass:
            return className == o.className;
        case BinaryType::Class:
            return className == o.className && library == o.library;
        default:
            return true;
    }
}

int ClassInfo::MemberIndex(std::string_view member) const {
    for (size_t i = 0; i < memberNames.size(); ++i)
        if (memberNames[i] == member) return int(i);
    return -1;
}

size_t Object::ArrayLength() const {
    if (kind == ObjectKind::StringArray) return values.size();
    if (kind == ObjectKind::PrimitiveArray) {
        size_t size = PrimitiveSize(elementType);
        // Data holds raw bytes, so 12 bytes of Int32 make 3 elements; a type without a size gives
        // 0 instead of a division by zero.
        return size ? data.size() / size : 0;
    }
    return 0;
}

// Members must be in the order of cls->memberNames; neither their count nor their types are
// checked here.
ObjectIndex Graph::AddClass(std::shared_ptr<const ClassInfo> cls, std::vector<Value> members) {
    Object o;
    o.kind = ObjectKind::Class;
    o.cls = std::move(cls);
    o.values = std::move(members);
    objects.push_back(std::move(o));
    return ObjectIndex(objects.size() - 1);
}

ObjectIndex Graph::AddString(std::string text) {
    Object o;
    o.kind = ObjectKind::String;
    o.text = std::move(text);
    objects.push_back(std::move(o));
    return ObjectIndex(objects.size() - 1);
}

// Only strings added through this method are found again; one added with AddString directly is not
// shared.
ObjectIndex Graph::InternString(std::string_view text) {
    // Few strings per record: scan them; hash once there are many.
    if (internedList_.size() < 16) {
        for (ObjectIndex i : internedList_)
            if (objects[i].text == text) return i;
        ObjectIndex added = AddString(std::string(text));
        internedList_.push_back(added);
        return added;
    }
    // The first call after the list reaches 16 entries copies them into the map. The list stops
    // growing then, and later strings are kept in the map alone.
    if (interned_.empty())
        for (ObjectIndex i : internedList_) interned_.emplace(objects[i].text, i);
    // The 0 is a placeholder that is replaced at once when the text is new, which saves a second
    // hash lookup.
    auto [it, added] = interned_.try_emplace(std::string(text), 0);
    if (added) it->second = AddString(std::string(text));
    return it->second;
}

ObjectIndex Graph::AddPrimitiveArray(PrimitiveType elementType, std::vector<uint8_t> data) {
    Object o;
    o.kind = ObjectKind::PrimitiveArray;
    o.elementType = elementType;
    o.data = std::move(data);
    objects.push_back(std::move(o));
    return ObjectIndex(objects.size() - 1);
}

ObjectIndex Graph::AddStringArray(std::vector<Value> elements) {
    Object o;
    o.kind = ObjectKind::StringArray;
    o.values = std::move(elements);
    objects.push_back(std::move(o));
    return ObjectIndex(objects.size() - 1);
}

// Well-formed UTF-8 as RFC 3629 has it: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsValidUtf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        // Plain ASCII eight bytes at a time: names and keys are nearly always that.
        while (end - p >= 8) {
            uint64_t chunk;
            // Copying avoids an unaligned read; a set top bit in any of the eight bytes sends the
            // loop to the bytewise path below.
            std::memcpy(&chunk, p, 8);
            if (chunk & 0x8080808080808080ull) break;
            p += 8;
        }
        if (p == end) break;
        unsigned c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int n;
        // The range of the second byte is narrowed for four lead bytes: E0 and F0 would otherwise
        // allow overlong forms, ED surrogates, and F4 values past U+10FFFF. Lead bytes C0 and C1
        // could only start overlong forms, so they match no branch.
        unsigned lo = 0x80, hi = 0xbf;
        if (c >= 0xc2 && c <= 0xdf) {
            n = 1;
        } else if (c >= 0xe0 && c <= 0xef) {
            n = 2;
            if (c == 0xe0) lo = 0xa0;
            if (c == 0xed) hi = 0x9f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            n = 3;
            if (c == 0xf0) lo = 0x90;
            if (c == 0xf4) hi = 0x8f;
        } else {
            return false;
        }
        // The lead byte and n more must fit: E2 82 at the end of the text has n = 2 with 2 bytes
        // left, and is rejected before p[2] is read.
        if (end - p <= n) return false;
        if (p[1] < lo || p[1] > hi) return false;
        for (int i = 2; i <= n; ++i)
            if ((p[i] & 0xc0) != 0x80) return false;
        p += n + 1;
    }
    return true;
}

}  // namespace engine::nrbf

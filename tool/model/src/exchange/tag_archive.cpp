// A tag's clipboard record, field by field.
#include "exchange/archive_stream.h"
#include "tag/tag_item.h"

namespace velmora::tool {
namespace {

// Written in the record's 16-bit field; read and ignored.
constexpr uint16_t kRecordMark = 95;

}  // namespace

// The order and width of these writes are the record's format, and nothing in the bytes identifies
// a field. A change here needs the same change in ReadArchive. With four empty texts a record
// takes 98 bytes: 16 for counts, 40 for ten integers, 2 for the mark and 40 for five doubles.
void CTagItem::WriteArchive(CArchiveWriter& out) const {
    out.WriteText(Name);
    out.WriteInt32(RegisterID);
    out.WriteText(RegisterName);
    out.WriteText(Address);
    out.WriteInt32(EnableSubAddr);
    out.WriteUInt32(SubAddress);
    out.WriteInt32(DataType);
    out.WriteInt32(ModbusType);
    out.WriteInt32(ModbusAddr);
    out.WriteUInt16(kRecordMark);
    out.WriteText(Description);
    out.WriteInt32(EnableScaling);
    out.WriteDouble(Scaling.Bias);
    out.WriteDouble(Scaling.MinRawRange);
    out.WriteDouble(Scaling.MaxRawRange);
    out.WriteDouble(Scaling.MinEngRange);
    out.WriteDouble(Scaling.MaxEngRange);
    out.WriteInt32(SaveToHistory);
    out.WriteInt32(Writable);
    out.WriteInt32(Digital);
}

// Reads straight into the members and stops at the first failure, so after false the tag holds a
// mix of new and earlier values and should not be used.
bool CTagItem::ReadArchive(CArchiveReader& in) {
    // The mark has to be read, though its value is not compared, or Description would start two
    // bytes early.
    uint16_t mark = 0;
    return in.ReadText(Name) && in.ReadInt32(RegisterID) && in.ReadText(RegisterName) && in.ReadText(Address) &&
           in.ReadInt32(EnableSubAddr) && in.ReadUInt32(SubAddress) && in.ReadInt32(DataType) &&
           in.ReadInt32(ModbusType) && in.ReadInt32(ModbusAddr) && in.ReadUInt16(mark) && in.ReadText(Description) &&
           in.ReadInt32(EnableScaling) && in.ReadDouble(Scaling.Bias) && in.ReadDouble(Scaling.MinRawRange) &&
           in.ReadDouble(Scaling.MaxRawRange) && in.ReadDouble(Scaling.MinEngRange) &&
           in.ReadDouble(Scaling.MaxEngRange) && in.ReadInt32(SaveToHistory) && in.ReadInt32(Writable) &&
           in.ReadInt32(Digital);
}

}  // namespace velmora::tool

#pragma once
// Stable identifiers of the model's objects, and the directory through which
// a tag's identifier finds the tag while it lives. A deleted tag's identifier
// finds nothing, so a table that still holds it can never reach freed memory.
namespace velmora::tool {

class CTagItem;

using TagId = int;
inline constexpr TagId kNoTag = 0;

// Unique in the process, counted from 1; also the "ID" of saved elements.
int NextObjectId();

// Called by the tag's constructor and destructor.
void EnterTag(TagId id, CTagItem* tag);
void WithdrawTag(TagId id);
// The tag with that identifier, or null.
CTagItem* FindTag(TagId id);

}  // namespace velmora::tool

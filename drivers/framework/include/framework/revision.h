#pragma once
// The framework revisions and the per-plug-in rules, as configurations of the
// one shared code.
#include <cstdint>
#include <string_view>

#include "framework/address_text.h"
#include "framework/frame_buffer.h"
#include "framework/transport.h"

namespace velmora::drivers {

enum class DecodeStyle {
    kModifiers,  // newer: converted by data type and address modifier
    kRaw,        // older: raw register content by data type, no modifiers
};

enum class WriteStyle {
    kRetriedWithModifiers,  // newer: up to three attempts, modifiers, WO
    kSingleRaw,             // older: one attempt, areas 0 and 3 only
};

struct CRevisionConfig {
    int areaCount = 7;                                // areas 0 .. areaCount-1
    AddressGrammar grammar = AddressGrammar::kFull;
    DecodeStyle decode = DecodeStyle::kModifiers;
    WriteStyle write = WriteStyle::kRetriedWithModifiers;
    bool bitTagsAreBoolean = false;                   // areas 0/1 forced to Boolean
    uint32_t defaultReadDelayMs = 50;
    uint32_t defaultWriteDelayMs = 50;
    // netmbap: a failed packet reports bad only when a tag's consecutive
    // failure count exceeds this (0 = at once).
    uint32_t failuresBeforeBad = 0;
    // netmbap: the connection is checked before each packet instead of each list.
    bool connectPerPacket = false;
    // A reply of another transaction (MBAP) sends the request again, up to
    // this many sends in all.
    uint32_t maxTransactionSends = 3;
    // netmbap: 16-bit write values are chosen by the tag's data type.
    bool sixteenBitWriteByTagType = false;
    // serialframe: the write delay follows failed writes too, and a read-back
    // happens only when the write delay is not 0.
    bool writeDelayAfterFailedWrite = false;
    bool readBackNeedsWriteDelay = false;
    // netmbap: GetTagValue answers 1 even for a 0 tag.
    bool getTagValueAcceptsNull = false;
    FramingOptions framing{};
};

enum class PluginId {
    kNetFrame, kNetMbap, kDgramMbap, kSerialFrame,  // newer revision
    kDgramFrame, kDgramText, kNetText, kSerialText, // older revision
};

struct CPluginProfile {
    std::string_view name;  // the plug-in's file name without ".so"
    FrameKind framing;
    TransportKind transport;
    CRevisionConfig revision;
};

const CPluginProfile& GetPluginProfile(PluginId id);

CRevisionConfig NewerRevision();
CRevisionConfig OlderRevision();

}  // namespace velmora::drivers

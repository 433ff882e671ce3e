/*
 * Describes the behaviour of each plugin as data, so that the shared code branches on settings
 * instead of plugin names. Variants start from one of two base configurations and override only
 * what differs. The profile table then pairs a configuration with a framing and a transport.
 */
#include "framework/revision.h"

namespace velmora::drivers {

// The struct's own default values are the newer behaviour, so changing a default there changes
// each variant built on it.
CRevisionConfig NewerRevision() { return CRevisionConfig{}; }

CRevisionConfig OlderRevision() {
    CRevisionConfig config;
    config.areaCount = 4;
    config.grammar = AddressGrammar::kDecimal;
    config.decode = DecodeStyle::kRaw;
    // This style makes the write run try once and read back without the retry path.
    config.write = WriteStyle::kSingleRaw;
    config.bitTagsAreBoolean = true;
    config.defaultReadDelayMs = 25;
    config.defaultWriteDelayMs = 25;
    return config;
}

namespace {

CRevisionConfig NetMbapRevision() {
    CRevisionConfig config = NewerRevision();
    config.areaCount = 6;
    config.grammar = AddressGrammar::kFullWithoutOrBits;
    config.failuresBeforeBad = 3;
    config.connectPerPacket = true;
    config.sixteenBitWriteByTagType = true;
    config.getTagValueAcceptsNull = true;
    config.framing.resetFill = 0;
    return config;
}

CRevisionConfig DgramMbapRevision() {
    CRevisionConfig config = NewerRevision();
    config.areaCount = 6;
    return config;
}

CRevisionConfig SerialFrameRevision() {
    CRevisionConfig config = NewerRevision();
    // Together these make failed attempts wait too, and skip the read-back when the device has no
    // write delay.
    config.writeDelayAfterFailedWrite = true;
    config.readBackNeedsWriteDelay = true;
    return config;
}

CRevisionConfig SerialTextRevision() {
    CRevisionConfig config = OlderRevision();
    config.framing.asciiLengthNeedsColon = true;
    return config;
}

}  // namespace

const CPluginProfile& GetPluginProfile(PluginId id) {
    // The table is built once, on the first call, and returned by reference. The id is used
    // directly as an index, so the rows must stay in the order of PluginId.
    static const CPluginProfile kProfiles[] = {
        {"netframe", FrameKind::kRtu, TransportKind::kTcp, NewerRevision()},
        {"netmbap", FrameKind::kMbap, TransportKind::kTcp, NetMbapRevision()},
        {"dgrammbap", FrameKind::kMbap, TransportKind::kUdp, DgramMbapRevision()},
        {"serialframe", FrameKind::kRtu, TransportKind::kSerial, SerialFrameRevision()},
        {"dgramframe", FrameKind::kRtu, TransportKind::kUdp, OlderRevision()},
        {"dgramtext", FrameKind::kAscii, TransportKind::kUdp, OlderRevision()},
        {"nettext", FrameKind::kAscii, TransportKind::kTcp, OlderRevision()},
        {"serialtext", FrameKind::kAscii, TransportKind::kSerial, SerialTextRevision()},
    };
    return kProfiles[static_cast<size_t>(id)];
}

}  // namespace velmora::drivers

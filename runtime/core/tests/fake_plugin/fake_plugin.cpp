// A driver plug-in for tests: it talks to no device, records every call as a
// line of text, and answers like a plug-in whose writes all succeed. Built with
// FAKE_PLUGIN_BATCH it also exports the batch writes, with FAKE_PLUGIN_CLOCK
// the clock synchronisation. The Fake* exports let a test read the calls,
// hold writes (a device as slow as the test wants) and trigger the callbacks.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Stands in for a device driver behind a C interface and keeps everything in one shared State.
// Creating exports hand out the addresses of objects that State owns; later exports search for
// those addresses, record a line of text and answer. Writes pass through DeviceWrite, where the
// test controls can block or slow them and count them. Callbacks registered by the runtime are
// stored and fired only by the report and poll controls, after the lock is released. C linkage
// lets the exports be found by their plain names.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The 16-byte value record of the plug-in interface.
struct FakeValue {
    uint16_t type;
    // Fills bytes 2 to 7 so that raw starts at offset 8 and the record is 16 bytes long.
    uint16_t reserved[3];
    // Holds the value's bits, or for type 8 the address of a NUL-terminated text.
    uint64_t raw;
};

using TagReadProc = void (*)(void* context, const FakeValue* value, int quality);
using FrameProc = void (*)(void* context, uint32_t counter, const uint8_t* frame, int length);
using StatusProc = void (*)(void* context);

// The object's address is the handle given to the caller. The lists hold unique_ptr so that this
// address stays the same when a vector grows.
struct Channel {
    std::string name;
};
struct Device {
    // Not owned; RemoveChannel compares it to find the devices that go with a channel.
    Channel* channel;
    std::string station;
    // Handed back as the context of the frame and status callbacks; a device with null here cannot
    // be polled by FakePluginPollDevice.
    void* user;
};
struct Tag {
    Device* device;
    std::string address;
    void* user;
};
struct Batch {
    int id;
};

// Bounds a held write, so a test that fails before releasing it slows down instead of hanging.
constexpr auto kLongestHold = std::chrono::seconds(10);

// The mutex guards every other field. It is not recursive, so code that holds it must not call
// Record, Lookup or DeviceWrite, which take it themselves.
struct State {
    std::mutex lock;
    // Signals two events, a started write and a changed hold. The waiters have different
    // conditions, hence notify_all.
    std::condition_variable released;
    std::vector<std::string> calls;
    std::vector<std::unique_ptr<Channel>> channels;
    std::vector<std::unique_ptr<Device>> devices;
    std::vector<std::unique_ptr<Tag>> tags;
    std::vector<std::unique_ptr<Batch>> batches;
    bool holdWrites = false;
    int writeDelayMs = 0;
    int writesStarted = 0;
    TagReadProc tagRead = nullptr;
    FrameProc sent = nullptr;
    FrameProc received = nullptr;
    StatusProc polled = nullptr;
};

// Built on the first call, which C++ makes thread-safe for a local static.
State& Fake() {
    static State state;
    return state;
}

// Joins the parts with single spaces: "DOStart" and 100 become "DOStart 100". An empty part still
// adds its space, so two spaces then stand together. The text is built before the lock is taken.
template <typename... Parts>
void Record(const Parts&... parts) {
    std::ostringstream line;
    ((line << parts << ' '), ...);
    std::string text = line.str();
    // Drops the space after the last part; this needs at least one part.
    text.pop_back();
    std::lock_guard guard(Fake().lock);
    Fake().calls.push_back(std::move(text));
}

// Compares addresses without dereferencing the handle, so a null or unknown one gives nullptr. The
// caller must hold the lock.
template <typename T>
T* Find(std::vector<std::unique_ptr<T>>& list, const void* handle) {
    for (auto& item : list) {
        if (item.get() == handle) return item.get();
    }
    return nullptr;
}

// Destroys the matching object, and answers false if there is none. The caller must hold the lock.
template <typename T>
bool Erase(std::vector<std::unique_ptr<T>>& list, const void* handle) {
    return std::erase_if(list, [handle](const auto& item) { return item.get() == handle; }) > 0;
}

// "<type>:<hex>" with the bits of the type's width, or "<type>:'<text>'" for a String.
std::string ValueText(const FakeValue* value) {
    if (!value) return "null";
    std::ostringstream text;
    text << value->type << ':';
    if (value->type == 8) {
        const char* chars = reinterpret_cast<const char*>(static_cast<uintptr_t>(value->raw));
        text << '\'' << (chars ? chars : "") << '\'';
        return text.str();
    }
    // Bits above the type's width are dropped so they cannot vary the recorded text: type 2 with
    // raw 0x1FFFE gives "2:fffe". Types not listed here keep all 64 bits.
    uint64_t bits = value->raw;
    if (value->type == 1) bits &= 0xFF;
    if (value->type == 2 || value->type == 3) bits &= 0xFFFF;
    if (value->type >= 4 && value->type <= 6) bits &= 0xFFFFFFFF;
    text << std::hex << bits;
    return text.str();
}

// An unknown handle appears as "?" in the recorded line, so a test can see the bad call.
std::string NameOf(const Channel* channel) { return channel ? channel->name : "?"; }
std::string StationOf(const Device* device) { return device ? device->station : "?"; }
std::string AddressOf(const Tag* tag) { return tag ? tag->address : "?"; }

// A device write: counts, then waits while writes are held (bounded) and for the delay.
void DeviceWrite() {
    State& state = Fake();
    std::unique_lock lock(state.lock);
    // Counted before the wait, so FakePluginWaitWrites also sees a write that is being held.
    ++state.writesStarted;
    state.released.notify_all();
    // Gives up the lock while waiting, so the controls can still run. After ten seconds the write
    // goes on even if it is still held.
    state.released.wait_for(lock, kLongestHold, [&state] { return !state.holdWrites; });
    const int delay = state.writeDelayMs;
    // The sleep runs without the lock, so a slow write does not block other calls or writes.
    lock.unlock();
    if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
}

// Takes the lock for the search only, so its result can be passed straight to Record.
template <typename T>
T* Lookup(std::vector<std::unique_ptr<T>>& list, const void* handle) {
    std::lock_guard guard(Fake().lock);
    return Find(list, handle);
}

}  // namespace

FAKE_EXPORT void* CreateNetWorkChannel(const char* ip, int port, int timeout) {
    Record("CreateNetWorkChannel", ip ? ip : "", port, timeout);
    std::lock_guard guard(Fake().lock);
    Fake().channels.push_back(std::make_unique<Channel>(Channel{ip ? ip : ""}));
    return Fake().channels.back().get();
}

FAKE_EXPORT void* CreateSerialPortChannel(const char* port, int baud, int dataBits, int stopBits, int parity,
                                          int flow, int timeout) {
    // Recorded before the rate is checked, so a refused call shows up as well.
    Record("CreateSerialPortChannel", port ? port : "", baud, dataBits, stopBits, parity, flow, timeout);
    if (baud <= 0) return nullptr;  // as the real plug-ins refuse a rate that no line takes
    std::lock_guard guard(Fake().lock);
    Fake().channels.push_back(std::make_unique<Channel>(Channel{port ? port : ""}));
    return Fake().channels.back().get();
}

FAKE_EXPORT int RemoveChannel(void* channel) {
    Channel* found = Lookup(Fake().channels, channel);
    Record("RemoveChannel", NameOf(found));
    if (!found) return 0;
    std::lock_guard guard(Fake().lock);
    // Tags go first because this test reads through tag->device; the devices must still exist. The
    // channel itself goes last.
    std::erase_if(Fake().tags, [found](const auto& tag) { return tag->device->channel == found; });
    std::erase_if(Fake().devices, [found](const auto& device) { return device->channel == found; });
    return Erase(Fake().channels, channel) ? 1 : 0;
}

FAKE_EXPORT void* AddDevice(void* channel, const char* station, int readDelay, int writeDelay, void* user) {
    Channel* found = Lookup(Fake().channels, channel);
    Record("AddDevice", NameOf(found), station ? station : "", readDelay, writeDelay);
    if (!found) return nullptr;
    std::lock_guard guard(Fake().lock);
    Fake().devices.push_back(std::make_unique<Device>(Device{found, station ? station : "", user}));
    return Fake().devices.back().get();
}

FAKE_EXPORT int RemoveDevice(void* channel, void* device) {
    Device* found = Lookup(Fake().devices, device);
    Record("RemoveDevice", StationOf(found));
    std::lock_guard guard(Fake().lock);
    // Erase runs only when the device is known and belongs to this channel; otherwise nothing
    // changes and the answer is 0.
    return found && found->channel == channel && Erase(Fake().devices, device) ? 1 : 0;
}

FAKE_EXPORT int SetWordPacketParameter(void* device, int gap, int span) {
    Record("SetWordPacketParameter", StationOf(Lookup(Fake().devices, device)), gap, span);
    // The answer depends only on the handle being non-null; the values are recorded and have no
    // other effect.
    return device ? 1 : 0;
}

FAKE_EXPORT int SetBitPacketParameter(void* device, int gap, int span) {
    Record("SetBitPacketParameter", StationOf(Lookup(Fake().devices, device)), gap, span);
    return device ? 1 : 0;
}

FAKE_EXPORT void* AddTag(void* device, int area, const char* address, int dataType, void* user) {
    Device* found = Lookup(Fake().devices, device);
    Record("AddTag", StationOf(found), area, address ? address : "", dataType);
    // An unknown device or a null or empty address is refused, after the call was recorded.
    if (!found || !address || !*address) return nullptr;
    std::lock_guard guard(Fake().lock);
    Fake().tags.push_back(std::make_unique<Tag>(Tag{found, address, user}));
    return Fake().tags.back().get();
}

FAKE_EXPORT int RemoveTag(void* device, void* tag) {
    Tag* found = Lookup(Fake().tags, tag);
    Record("RemoveTag", AddressOf(found));
    std::lock_guard guard(Fake().lock);
    return found && found->device == device && Erase(Fake().tags, tag) ? 1 : 0;
}

FAKE_EXPORT int DOStart(int interval) {
    Record("DOStart", interval);
    return 1;
}

FAKE_EXPORT int DOStop() {
    Record("DOStop");
    std::lock_guard guard(Fake().lock);
    // Channels stay, so their handles can take new devices after a stop.
    Fake().tags.clear();
    Fake().devices.clear();
    return 1;
}

// Leaves the caller's value record untouched.
FAKE_EXPORT int GetTagValue(void* tag, FakeValue*) {
    Record("GetTagValue", AddressOf(Lookup(Fake().tags, tag)));
    return tag ? 1 : 0;
}

FAKE_EXPORT int SetTagValue(void* tag, const FakeValue* value) {
    // Recorded before the write can block, so a held write is already visible among the calls.
    Record("SetTagValue", AddressOf(Lookup(Fake().tags, tag)), ValueText(value));
    if (!tag) return 0;
    DeviceWrite();
    return 1;
}

FAKE_EXPORT int EnableTagReadNotify(TagReadProc callback) {
    Record("EnableTagReadNotify");
    std::lock_guard guard(Fake().lock);
    // A null callback is stored too, which switches the notification off, and is answered with 0.
    Fake().tagRead = callback;
    return callback ? 1 : 0;
}

FAKE_EXPORT int EnableDeviceStatusNotify(FrameProc sent, FrameProc received) {
    Record("EnableDeviceStatusNotify");
    std::lock_guard guard(Fake().lock);
    Fake().sent = sent;
    Fake().received = received;
    return sent && received ? 1 : 0;
}

FAKE_EXPORT int EnableCommStatusNotify(StatusProc callback) {
    Record("EnableCommStatusNotify");
    std::lock_guard guard(Fake().lock);
    Fake().polled = callback;
    return callback ? 1 : 0;
}

#ifdef FAKE_PLUGIN_BATCH
namespace {

std::string BatchText(const Batch* batch) {
    if (!batch) return "?";
    std::string text = "B";
    text += std::to_string(batch->id);
    return text;
}

}  // namespace

// One lock covers numbering, storing and recording, so the lines appear in the order of the batch
// numbers. It therefore uses Find and adds to calls directly, since Lookup and Record would lock
// again.
FAKE_EXPORT void* StartSetTag(void* device, void* tag) {
    std::lock_guard guard(Fake().lock);
    // Finished batches stay in the list, so numbers do not repeat until FakePluginClearCalls
    // empties it.
    const int id = static_cast<int>(Fake().batches.size()) + 1;
    Fake().batches.push_back(std::make_unique<Batch>(Batch{id}));
    Fake().calls.push_back("StartSetTag " + StationOf(Find(Fake().devices, device)) + " " +
                           AddressOf(Find(Fake().tags, tag)) + " B" + std::to_string(id));
    return Fake().batches.back().get();
}

// Only records the value; the device write happens in EndSetTag.
FAKE_EXPORT int AddTagValue(void* batch, void* tag, const FakeValue* value) {
    Batch* found = Lookup(Fake().batches, batch);
    Record("AddTagValue", BatchText(found), AddressOf(Lookup(Fake().tags, tag)),
           ValueText(value));
    return found ? 1 : 0;
}

FAKE_EXPORT int EndSetTag(void* channel, void* batch) {
    Batch* found = Lookup(Fake().batches, batch);
    Record("EndSetTag", NameOf(Lookup(Fake().channels, channel)), BatchText(found));
    if (!found) return 0;
    // The whole batch counts as one device write, however many values were added.
    DeviceWrite();
    return 1;
}
#endif

#ifdef FAKE_PLUGIN_CLOCK
FAKE_EXPORT int ClockSynchronization(int interval, int year, int month, int dayOfWeek, int day, int hour,
                                     int minute, int second) {
    Record("ClockSynchronization", interval, year, month, dayOfWeek, day, hour, minute, second);
    return 1;
}
#endif

// Test controls.

// Copies the recorded calls, one per line, NUL-terminated; answers the full length.
FAKE_EXPORT int FakePluginCopyCalls(char* buffer, int size) {
    std::string all;
    {
        std::lock_guard guard(Fake().lock);
        for (const std::string& call : Fake().calls) all += call + "\n";
    }
    if (buffer && size > 0) {
        // Keeps one byte for the terminator: with 25 characters and size 10, nine are copied and
        // 25 is answered. A call with a null buffer thus measures the text.
        const size_t copied = std::min(all.size(), static_cast<size_t>(size - 1));
        std::memcpy(buffer, all.data(), copied);
        buffer[copied] = '\0';
    }
    return static_cast<int>(all.size());
}

// Also forgets the batches, so that batch numbers start at B1 again.
FAKE_EXPORT void FakePluginClearCalls() {
    std::lock_guard guard(Fake().lock);
    // Channels, devices, tags, callbacks, hold and delay all stay as they are.
    Fake().calls.clear();
    Fake().batches.clear();
    Fake().writesStarted = 0;
}

// While held, every device write (SetTagValue, EndSetTag) waits, at most 10 s.
FAKE_EXPORT void FakePluginHoldWrites(int hold) {
    std::lock_guard guard(Fake().lock);
    Fake().holdWrites = hold != 0;
    Fake().released.notify_all();
}

FAKE_EXPORT void FakePluginSetWriteDelay(int milliseconds) {
    std::lock_guard guard(Fake().lock);
    // Read after the hold ends, so a new delay also applies to writes still waiting. Zero or less
    // means no sleep.
    Fake().writeDelayMs = milliseconds;
}

// Waits up to the time-out until at least `count` device writes have started.
FAKE_EXPORT int FakePluginWaitWrites(int count, int timeoutMs) {
    State& state = Fake();
    std::unique_lock lock(state.lock);
    // The count runs from the last FakePluginClearCalls, so writes started before this call are
    // included and may satisfy it at once.
    return state.released.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                   [&state, count] { return state.writesStarted >= count; })
               ? 1
               : 0;
}

// Reports a value for the first tag with that address through the tag-read callback.
FAKE_EXPORT int FakePluginReportTag(const char* address, const FakeValue* value, int quality) {
    TagReadProc callback = nullptr;
    void* context = nullptr;
    {
        std::lock_guard guard(Fake().lock);
        for (const auto& tag : Fake().tags) {
            if (address && tag->address == address) {
                // A tag added without user data is reported by its own handle.
                context = tag->user ? tag->user : tag.get();
                break;
            }
        }
        callback = Fake().tagRead;
    }
    if (!callback || !context) return 0;
    // Called without the lock, because the callback may call exports that take it.
    callback(context, value, quality);
    return 1;
}

// One poll of the first device with that station: sent frame, received frame, device polled.
FAKE_EXPORT int FakePluginPollDevice(const char* station, const uint8_t* request, int requestLength,
                                     const uint8_t* reply, int replyLength) {
    void* user = nullptr;
    FrameProc sent = nullptr;
    FrameProc received = nullptr;
    StatusProc polled = nullptr;
    {
        std::lock_guard guard(Fake().lock);
        for (const auto& device : Fake().devices) {
            if (station && device->station == station) {
                user = device->user;
                break;
            }
        }
        sent = Fake().sent;
        received = Fake().received;
        polled = Fake().polled;
    }
    // Covers both an unknown station and a device added without user data.
    if (!user) return 0;
    // Each callback is optional. Both frames carry the counter 1, which marks them as one
    // exchange.
    if (sent) sent(user, 1, request, requestLength);
    if (received) received(user, 1, reply, replyLength);
    if (polled) polled(user);
    return 1;
}

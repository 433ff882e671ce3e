#pragma once
// Work for the task queue's worker, and the tasks the tool has.
#include <string>

#include "common/wake_signal.h"

namespace velmora::client {

enum TaskKind : int { kTaskWriteValue = 2, kTaskFrameLog = 3 };

class CQueuedTask {
public:
    virtual ~CQueuedTask() = default;
    virtual void Execute() = 0;
    virtual int Kind() const = 0;
};

// What carries out a value write; the cancel ends a call in progress at once.
class IValueWriter {
public:
    virtual ~IValueWriter() = default;
    // False when no reply came.
    virtual bool WriteValue(const std::string& itemName, const std::string& valueText, const CWakeSignal& cancel) = 0;
};

class CWriteValueTask final : public CQueuedTask {
public:
    CWriteValueTask(IValueWriter& writer, const CWakeSignal& cancel, std::string itemName, std::string valueText)
        : m_writer(writer), m_cancel(cancel), m_itemName(std::move(itemName)), m_valueText(std::move(valueText)) {}
    void Execute() override { m_writer.WriteValue(m_itemName, m_valueText, m_cancel); }
    int Kind() const override { return kTaskWriteValue; }
    const std::string& ItemName() const { return m_itemName; }

private:
    IValueWriter& m_writer;
    const CWakeSignal& m_cancel;
    std::string m_itemName;
    std::string m_valueText;
};

// One line of the event log for a frame record: a sent frame when the type
// text holds "TX" after its first character, a received frame for "RX" so,
// else the message alone, as information for exactly "Information" and as an
// error otherwise.
class CFrameLogTask final : public CQueuedTask {
public:
    CFrameLogTask(std::string time, std::string type, std::string message)
        : m_time(std::move(time)), m_type(std::move(type)), m_message(std::move(message)) {}
    void Execute() override;
    int Kind() const override { return kTaskFrameLog; }

private:
    std::string m_time;  // carried, not shown: the event log stamps its lines
    std::string m_type;
    std::string m_message;
};

}  // namespace velmora::client

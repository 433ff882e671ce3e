#pragma once
// Jobs queued for the database worker.
#include <string>

namespace velmora {

class CSqliteAccess;

enum class DbJobKind { HistoryInsert = 1 };

class CDbJob {
public:
    virtual ~CDbJob() = default;
    virtual DbJobKind Kind() const = 0;
    // True when the job's work reached the database.
    virtual bool Execute(CSqliteAccess& database) = 0;
};

// One history row, taken from the tag when SaveToDB was called.
struct HistorySample {
    std::string name;
    int dataType = 0;
    std::string valueText;
    int quality = 0;
    std::string timeStamp;  // local time "%d-%02d-%02d %02d:%02d:%02d"
};

class CHistoryInsertJob final : public CDbJob {
public:
    explicit CHistoryInsertJob(HistorySample sample) : m_sample(std::move(sample)) {}
    DbJobKind Kind() const override { return DbJobKind::HistoryInsert; }
    bool Execute(CSqliteAccess& database) override;
    const HistorySample& Sample() const { return m_sample; }

private:
    HistorySample m_sample;
};

}  // namespace velmora

/*
 * Moves workbooks between disk and the sheet list. Loading takes the file's bytes, extracts one
 * named stream from the compound container and parses that into worksheets; saving goes the
 * opposite way, building the stream and then the container in memory before the path is written.
 * Loading and saving report failure as false with a text in m_lastError.
 */
#include "workbook/workbook.h"

#include <cstdint>
#include <fstream>

#include "common/file_ops.h"
#include "workbook/biff_reader.h"
#include "workbook/biff_writer.h"
#include "workbook/compound_file.h"

namespace velmora::tool {

namespace {

constexpr std::string_view kStreamName = "Workbook";

}  // namespace

bool CWorkbook::New(int sheetCount) {
    m_sheets.clear();
    if (sheetCount < 1) return false;
    for (int i = 1; i <= sheetCount; ++i) m_sheets.push_back(std::make_unique<CWorksheet>("Sheet" + std::to_string(i)));
    return true;
}

bool CWorkbook::Load(const std::filesystem::path& path) {
    m_sheets.clear();
    std::string file;
    // The sheets are already gone here, so an unreadable file leaves an empty workbook and not the
    // previous one.
    if (!ReadWholeFile(path, file)) {
        m_lastError = "The file cannot be opened or read.";
        return false;
    }
    return LoadBytes(file);
}

bool CWorkbook::LoadBytes(std::string_view file) {
    m_sheets.clear();
    m_lastError.clear();
    std::string stream;
    // Parsing fills a local list that is moved into m_sheets after both steps succeed, so sheets
    // parsed before an error never become visible.
    std::vector<std::unique_ptr<CWorksheet>> sheets;
    if (!workbook::ReadCompoundStream(file, kStreamName, stream, m_lastError) ||
        !workbook::ParseWorkbookStream(stream, sheets, m_lastError)) {
        return false;
    }
    m_sheets = std::move(sheets);
    return true;
}

bool CWorkbook::SaveAs(const std::filesystem::path& path) {
    m_lastError.clear();
    if (m_sheets.empty()) {
        m_lastError = "A workbook needs at least one worksheet.";
        return false;
    }
    const std::string stream = workbook::BuildWorkbookStream(m_sheets);
    // Sheet offsets and the stream size are 32-bit fields.
    if (stream.size() > UINT32_MAX) {
        m_lastError = "The workbook is too large for the file format.";
        return false;
    }
    if (!WriteFileAtomically(path, workbook::BuildCompoundFile(kStreamName, stream))) {
        m_lastError = "The file cannot be written.";
        return false;
    }
    return true;
}

CWorksheet* CWorkbook::GetWorksheet(int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_sheets.size()) return nullptr;
    return m_sheets[static_cast<size_t>(index)].get();
}

}  // namespace velmora::tool

#pragma once
// The project settings read from the root element "KVZ".
#include <array>
#include <cstdint>
#include <string>

namespace velmora {

class CXmlDocument;

struct SerialServerSettings {
    int EnablePort = 0;
    int ComPort = 0;     // counted from 0
    int BaudRate = 5;    // index into the baud table
    int DataBits = 1;    // 0 seven, other values eight
    int StopBits = 0;
    int Paritybits = 0;

    uint32_t Baud() const;
    int DataBitCount() const { return DataBits == 0 ? 7 : 8; }
    // "COM%d:" up to COM9, "\\.\COM%d" from COM10 on.
    std::string PortName() const;
};

struct RunTimeSettings {
    int Version = 0;
    int LittleEndian = 0;
    int Float2Long = 0;
    int SaveHistory = 0;
    int UpdateInterval = 0;
    int Port = 502;
    int ShowASCII = 0;
    int ResetValue = 0;
    int WhichPort = 0;
    std::array<SerialServerSettings, 3> Servers{SerialServerSettings{0, 0}, SerialServerSettings{0, 1},
                                                SerialServerSettings{0, 2}};

    // Reads the attributes of the current element (the root).
    void LoadRoot(const CXmlDocument& doc);
};

// Baud rate of a table index; 9600 outside the table.
uint32_t BaudRateFromIndex(int index);

}  // namespace velmora

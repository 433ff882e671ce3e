#pragma once
// Channel nodes of a driver: the network and the serial kind. Their children are devices.
#include <cstdint>
#include <string>

#include "project/run_node.h"

namespace velmora {

class CRunDevice;

class CRunChannel : public CRunNode {
public:
    CRunChannel(CRunContext& context, CRunNode& driver);
    ~CRunChannel() override;

    int Level() const override { return 1; }

    CRunDevice& Device(int index) const;

    // The plug-in's channel handle, 0 while the channel is not open.
    uintptr_t ChannelHandle() const { return m_channelHandle; }
    void SetChannelHandle(uintptr_t handle) { m_channelHandle = handle; }
    bool IsCreated() const { return m_created; }
    void SetCreated(bool created) { m_created = created; }

protected:
    // Reads Devices > Device into new devices; the current element is the channel's.
    void LoadDevices(CXmlDocument& doc);

private:
    uintptr_t m_channelHandle = 0;
    bool m_created = false;
};

class CRunNetChannel : public CRunChannel {
public:
    using CRunChannel::CRunChannel;
    bool LoadXml(CXmlDocument& doc) override;

    const std::string& IP() const { return m_ip; }
    int Port() const { return m_port; }
    int TimeOut() const { return m_timeOut; }

private:
    std::string m_ip = "192.168.1.10";
    int m_port = 502;
    int m_timeOut = 100;
};

class CRunSerialChannel : public CRunChannel {
public:
    using CRunChannel::CRunChannel;
    bool LoadXml(CXmlDocument& doc) override;

    // Serial port counted from 0 (0 is COM1).
    int Port() const { return m_port; }
    int Baud() const { return m_baud; }
    int16_t DataBits() const { return m_dataBits; }
    int16_t Parity() const { return m_parity; }
    int16_t Stop() const { return m_stop; }
    int Flow() const { return m_flow; }
    int TimeOut() const { return m_timeOut; }

private:
    int m_port = 0;
    int m_baud = 9600;
    int16_t m_dataBits = 8;
    int16_t m_parity = 0;
    int m_flow = 0;
    int16_t m_stop = 0;
    int m_timeOut = 1000;
};

}  // namespace velmora

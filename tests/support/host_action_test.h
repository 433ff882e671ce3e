#pragma once
// A fixture for the actions a shell takes on the host: a temporary program folder
// (with www/) and the recording host in place of the real one. Needs the runtime
// core's headers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "host/pending_network.h"
#include "host/recording_host_admin.h"

namespace velmora::testing {

class HostActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-program-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        std::filesystem::create_directories(folder / "www");
        SetHostAdmin(host);
    }
    void TearDown() override {
        SetHostAdmin(nullptr);
        SetPendingNetwork(1, {});
        SetPendingNetwork(2, {});
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    std::filesystem::path folder;
    std::shared_ptr<CRecordingHostAdmin> host = std::make_shared<CRecordingHostAdmin>();
};

}  // namespace velmora::testing

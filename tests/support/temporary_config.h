#pragma once
// An "application.config" with the given text in a folder of its own, read
// as the application would; the folder goes with the object.

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "config/app_configuration.h"

namespace testsupport {

class TemporaryConfig {
public:
    TemporaryConfig() {
        const auto* test = ::testing::UnitTest::GetInstance();
        _folder = std::filesystem::temp_directory_path() /
                  ("clanqor_config_" + std::to_string(test->random_seed()) + "_" +
                   test->current_test_info()->test_suite_name() + "_" + test->current_test_info()->name());
        std::filesystem::create_directories(_folder);
    }
    ~TemporaryConfig() { std::filesystem::remove_all(_folder); }
    TemporaryConfig(const TemporaryConfig&) = delete;
    TemporaryConfig& operator=(const TemporaryConfig&) = delete;

    config::AppConfiguration& Read(const std::string& content) {
        std::ofstream(_folder / "application.config", std::ios::binary) << content;
        _config.emplace(_folder);
        _config->ReadPropertyFile();
        return *_config;
    }

private:
    std::filesystem::path _folder;
    std::optional<config::AppConfiguration> _config;
};

}  // namespace testsupport

#include "core/platform/device_preferences.h"

#include "core/errors/error_types.h"
#include "core/errors/exceptions.h"
#include "core/platform/folder_roots.h"
#include "core/providers/process_state.h"
#include "support/temporary_folders.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using quorvel::DevicePreferences;
using quorvel::ProcessState;
using quorvel::FolderRoots;
using quorvel::testing::TemporaryFolders;
using Json = nlohmann::ordered_json;

namespace {

class DevicePreferencesTest : public ::testing::Test {
 protected:
  QString path() const { return QDir(roots.applicationSupport()).filePath(QStringLiteral("prefs/device.json")); }
  QByteArray fileText() const {
    QFile file(path());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  void writeFile(const QByteArray& bytes) const {
    QDir().mkpath(QFileInfo(path()).path());
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  TemporaryFolders roots;
};

TEST_F(DevicePreferencesTest, EveryKindSurvivesAReopenWithItsKind) {
  {
    DevicePreferences prefs(path());
    EXPECT_FALSE(prefs.contains("print_station_device_id"));
    EXPECT_EQ(prefs.getString("print_station_device_id"), std::nullopt);
    prefs.setString("print_station_device_id", "device_0a1b");
    prefs.setBool("printing_enabled", false);
    prefs.setInt("print_station_printer_port", 9100);
    prefs.setInt("big", std::numeric_limits<std::int64_t>::min());
    prefs.setDouble("whole_real", 12.0);
    prefs.setStringList("closing_ticks::biz::2024-05-01", {"job-1", "", "job \"2\""});
    prefs.setJson("crash_report_queue_v1", Json::array({{{"businessId", "b"}, {"payload", {{"n", 1.5}}}}}));
  }
  DevicePreferences reopened(path());
  EXPECT_EQ(reopened.getString("print_station_device_id"), "device_0a1b");
  EXPECT_EQ(reopened.getBool("printing_enabled"), false);
  EXPECT_EQ(reopened.getInt("print_station_printer_port"), 9100);
  EXPECT_EQ(reopened.getInt("big"), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(reopened.getDouble("whole_real"), 12.0);
  EXPECT_EQ(reopened.getStringList("closing_ticks::biz::2024-05-01"),
            (std::vector<std::string>{"job-1", "", "job \"2\""}));
  EXPECT_EQ(reopened.getJson("crash_report_queue_v1")->at(0).at("payload").at("n"), 1.5);
  EXPECT_EQ(reopened.keys(), (std::vector<std::string>{"print_station_device_id", "printing_enabled",
                                                       "print_station_printer_port", "big", "whole_real",
                                                       "closing_ticks::biz::2024-05-01", "crash_report_queue_v1"}));
  // The real is written as a real, so it reads back as one after a restart.
  EXPECT_TRUE(fileText().contains("\"whole_real\": 12.0"));
}

TEST_F(DevicePreferencesTest, AKeyOfAnotherKindIsAnErrorNotAMissingValue) {
  DevicePreferences prefs(path());
  prefs.setInt("count", 12);
  prefs.setDouble("ratio", 12.0);
  prefs.setString("text", "true");
  prefs.setJson("mixed", Json::array({"a", 1}));
  struct Case {
    const char* name;
    std::function<void()> read;
  };
  const std::vector<Case> cases = {
      {"real read as integer", [&] { prefs.getInt("ratio"); }},
      {"integer read as real", [&] { prefs.getDouble("count"); }},
      {"text read as boolean", [&] { prefs.getBool("text"); }},
      {"integer read as text", [&] { prefs.getString("count"); }},
      {"mixed list read as strings", [&] { prefs.getStringList("mixed"); }},
      {"text read as list", [&] { prefs.getStringList("text"); }},
  };
  for (const auto& c : cases) EXPECT_THROW(c.read(), quorvel::FormatException) << c.name;
  // The untyped view reads anything.
  EXPECT_EQ(prefs.getJson("count"), Json(12));
}

TEST_F(DevicePreferencesTest, AnIntegerPastTheSignedRangeIsRefused) {
  writeFile(R"({"huge": 18446744073709551615, "edge": 9223372036854775807})");
  DevicePreferences prefs(path());
  EXPECT_THROW(prefs.getInt("huge"), quorvel::FormatException);
  EXPECT_EQ(prefs.getInt("edge"), std::numeric_limits<std::int64_t>::max());
}

TEST_F(DevicePreferencesTest, RemoveDeletesOnlyThatKeyAndPersists) {
  DevicePreferences prefs(path());
  prefs.setString("store_hours::a", "{}");
  prefs.setString("store_hours::b", "{}");
  prefs.remove("store_hours::a");
  prefs.remove("never_written");
  EXPECT_EQ(DevicePreferences(path()).keys(), std::vector<std::string>{"store_hours::b"});
}

TEST_F(DevicePreferencesTest, ADamagedFileIsKeptAsideAndTheStoreStartsEmpty) {
  const std::vector<QByteArray> damaged = {"{\"print_station_device_id\": \"device_", "[1, 2]", "", "\"text\""};
  for (const QByteArray& bytes : damaged) {
    writeFile(bytes);
    DevicePreferences prefs(path());
    EXPECT_TRUE(prefs.keys().empty()) << bytes.constData();
    ASSERT_FALSE(prefs.damagedCopyPath().isEmpty());
    QFile aside(prefs.damagedCopyPath());
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), bytes);
    EXPECT_FALSE(QFile::exists(path()));
    prefs.setBool("printing_enabled", true);
    EXPECT_EQ(DevicePreferences(path()).getBool("printing_enabled"), true);
    QFile::remove(path());
  }
  // Each damaged file got its own name; none was overwritten by a later one.
  const QStringList copies = QDir(QFileInfo(path()).path()).entryList({QStringLiteral("device.json.damaged-*")});
  EXPECT_EQ(copies.size(), int(damaged.size()));
}

TEST_F(DevicePreferencesTest, AFailedWriteThrowsAndChangesNothing) {
  // A folder where the file should be: the save cannot happen.
  DevicePreferences prefs(path());
  prefs.setString("kept", "yes");
  QFile::remove(path());
  ASSERT_TRUE(QDir().mkpath(path()));
  EXPECT_THROW(prefs.setString("lost", "no"), quorvel::FileSystemException);
  EXPECT_THROW(prefs.remove("kept"), quorvel::FileSystemException);
  EXPECT_FALSE(prefs.contains("lost"));
  EXPECT_EQ(prefs.getString("kept"), "yes");
}

TEST_F(DevicePreferencesTest, ValuesJsonCannotHoldAreRefusedBeforeWriting) {
  DevicePreferences prefs(path());
  const double nan = std::nan("");
  EXPECT_THROW(prefs.setDouble("x", nan), quorvel::ArgumentError);
  EXPECT_THROW(prefs.setDouble("x", std::numeric_limits<double>::infinity()), quorvel::ArgumentError);
  EXPECT_THROW(prefs.setJson("x", Json::array({1, nan})), quorvel::ArgumentError);
  EXPECT_THROW(prefs.setJson("x", Json()), quorvel::ArgumentError);
  EXPECT_THROW(prefs.setString("x", "\xff\xfe"), quorvel::ArgumentError);
  EXPECT_FALSE(prefs.contains("x"));
  EXPECT_FALSE(QFile::exists(path()));
}

TEST(DevicePreferencesForDevice, SharesOneStoreInTheApplicationSupportFolderPerProcess) {
  TemporaryFolders roots;
  const auto process = roots.state();
  auto first = DevicePreferences::forDevice(*process);
  auto second = DevicePreferences::forDevice(*process);
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(first->filePath(), QDir(roots.applicationSupport()).filePath(QStringLiteral("device_preferences.json")));
  first->setString("print_station_device_id", "device_ff");
  EXPECT_EQ(second->getString("print_station_device_id"), "device_ff");
  {
    // Other folders, another file.
    TemporaryFolders other;
    process->part<FolderRoots>() = other.roots();
    EXPECT_FALSE(DevicePreferences::forDevice(*process)->contains("print_station_device_id"));
    process->part<FolderRoots>() = roots.roots();
  }
  // Another process state keeps its own open files: it reads the file afresh, not this one's copy.
  auto third = DevicePreferences::forDevice(*roots.state());
  EXPECT_NE(third.get(), first.get());
  EXPECT_EQ(third->getString("print_station_device_id"), "device_ff");
  // Once nobody holds the store, the next one reads the file again.
  first.reset();
  second.reset();
  QFile::remove(roots.applicationSupport() + QStringLiteral("/device_preferences.json"));
  auto reopened = DevicePreferences::forDevice(*process);
  EXPECT_FALSE(reopened->contains("print_station_device_id"));
}

}  // namespace

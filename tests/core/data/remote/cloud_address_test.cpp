#include "core/data/remote/cloud_address.h"

#include "core/errors/error_types.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quorvel::cloud {
namespace {

struct AddressCase {
  const char* name;
  QStringList arguments;
  std::optional<std::string> settingsFile;  // "cloud.json"'s text, when there is one
  std::optional<QString> url;               // the address taken (none: the embedded engine)
  QString authority;                        // relative to the settings folder when it starts with "./"
  bool refused = false;
};

TEST(CloudAddressTest, TheCommandLineWinsOverTheSettingsFileAndOnlyTlsAddressesAreTaken) {
  const AddressCase cases[] = {
      {"nothing given: the embedded engine", {}, std::nullopt, std::nullopt},
      {"command line", {"--cloud", "wss://cloud.example:8443/"}, std::nullopt, "wss://cloud.example:8443/"},
      {"command line with =", {"--cloud=wss://cloud.example/", "--cloud-ca=/etc/ca.pem"}, std::nullopt,
       "wss://cloud.example/", "/etc/ca.pem"},
      {"settings file", {}, R"({"address":"wss://10.0.0.5:8443/","certificateAuthority":"ca.pem"})",
       "wss://10.0.0.5:8443/", "./ca.pem"},
      {"command line over the file", {"--cloud", "wss://a.example/"}, R"({"address":"wss://b.example/"})",
       "wss://a.example/"},
      {"a file without an address", {}, R"({"certificateAuthority":"ca.pem"})", std::nullopt},
      {"other arguments are not ours", {"--verbose"}, std::nullopt, std::nullopt},
      {"plain ws", {"--cloud", "ws://cloud.example/"}, std::nullopt, std::nullopt, {}, true},
      {"https is not a socket", {"--cloud", "https://cloud.example/"}, std::nullopt, std::nullopt, {}, true},
      {"no host", {"--cloud", "wss:///"}, std::nullopt, std::nullopt, {}, true},
      {"a password in the address", {"--cloud", "wss://owner:secret@cloud.example/"}, std::nullopt, std::nullopt, {},
       true},
      {"a flag without its value", {"--cloud"}, std::nullopt, std::nullopt, {}, true},
      {"a file that is not JSON", {}, "wss://x/", std::nullopt, {}, true},
      {"an address that is not a text", {}, R"({"address":5})", std::nullopt, {}, true},
      {"plain ws in the file", {}, R"({"address":"ws://10.0.0.5/"})", std::nullopt, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    if (c.settingsFile) {
      QFile file(folder.filePath(QString::fromUtf8(kCloudSettingsFileName)));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(c.settingsFile->c_str());
    }
    if (c.refused) {
      EXPECT_THROW(cloudAddressFrom(c.arguments, folder.path()), FormatException);
      continue;
    }
    const auto address = cloudAddressFrom(c.arguments, folder.path());
    ASSERT_EQ(address.has_value(), c.url.has_value());
    if (!address) continue;
    EXPECT_EQ(address->url, QUrl(*c.url));
    const QString authority =
        c.authority.startsWith(QStringLiteral("./")) ? folder.filePath(c.authority.mid(2)) : c.authority;
    EXPECT_EQ(address->certificateAuthority, authority);
  }
}

}  // namespace
}  // namespace quorvel::cloud

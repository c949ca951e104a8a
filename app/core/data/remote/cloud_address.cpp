/*
 * Decides which cloud the till connects to and opens that connection. tillConnector returns a
 * function that reads nothing until it is called; it then asks cloudAddressFrom for an address,
 * looked for on the command line first and in the settings file second. An address from either
 * source passes checkedAddress. connectTill then loads the certificates and gives the connection a
 * SessionFile for its sign-in; with no address the embedded engine is connected instead. Bad input
 * is thrown, so an empty result means only that no address was given.
 */
#include "core/data/remote/cloud_address.h"

#include "core/data/firebase/cloud_auth.h"
#include "core/data/remote/remote_cloud.h"
#include "core/errors/error_types.h"
#include "core/errors/exceptions.h"
#include "core/platform/folder_roots.h"

#include <QDir>
#include <QFile>
#include <QSslCertificate>

#include <nlohmann/json.hpp>

namespace quorvel::cloud {
namespace {

CloudAddress checkedAddress(const QString& text, const QString& authority) {
  const QUrl url(text, QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty())
    throw FormatException("The cloud address \"" + text.toStdString() + "\" is not a valid address.");
  if (url.scheme() != QStringLiteral("wss"))
    throw FormatException("The cloud address must start with wss:// (the till speaks to its cloud only over TLS).");
  if (!url.userInfo().isEmpty()) throw FormatException("The cloud address must not hold a user name or password.");
  return CloudAddress{url, authority};
}

class SessionFile final : public SessionKeeper {
 public:
  explicit SessionFile(QString path) : path_(std::move(path)) {}
  std::optional<std::string> loadRefreshToken() override {
    QFile file(path_);
    // A file that can't be opened counts as no sign-in, just as a missing or blank one does;
    // loading doesn't throw for it.
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray token = file.readAll().trimmed();
    if (token.isEmpty()) return std::nullopt;
    return token.toStdString();
  }
  void saveRefreshToken(const std::optional<std::string>& token) override {
    if (!token) {
      // Forgetting a sign-in that was never kept is no error; only a file that exists and won't go
      // is.
      if (QFile::exists(path_) && !QFile::remove(path_))
        throw FileSystemException("Couldn't forget this device's cloud sign-in.");
      return;
    }
    // The steps below run in order and stop at the first failure. The explicit flush is needed
    // because the destructor, which closes the file, can't report a failed write.
    QFile file(path_);
    // Only this user may read it (made so before the session is written): it signs the till in.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(QByteArray::fromStdString(*token)) < 0 || !file.flush())
      throw FileSystemException("Couldn't keep this device's cloud sign-in.");
  }

 private:
  QString path_;
};

}  // namespace

std::optional<CloudAddress> cloudAddressFrom(const QStringList& arguments, const QString& settingsFolder) {
  std::optional<QString> address;
  QString authority;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    // Accepts both --cloud=X and --cloud X. The second form moves i on, so the loop doesn't read
    // the value as an option. The equals sign belongs to the compared prefix, which keeps --cloud
    // from matching --cloud-ca=X.
    const auto valueOf = [&](const QString& name) -> std::optional<QString> {
      if (argument.startsWith(name + QLatin1Char('='))) return argument.mid(name.size() + 1);
      if (argument != name) return std::nullopt;
      if (i + 1 >= arguments.size()) throw FormatException(name.toStdString() + " needs a value.");
      return arguments[++i];
    };
    // A repeated option replaces the earlier value, and arguments with other names are passed
    // over.
    if (const auto value = valueOf(QStringLiteral("--cloud"))) address = *value;
    else if (const auto value = valueOf(QStringLiteral("--cloud-ca"))) authority = *value;
  }
  if (address) return checkedAddress(*address, authority);

  QFile file(QDir(settingsFolder).filePath(QString::fromUtf8(kCloudSettingsFileName)));
  if (!file.exists()) return std::nullopt;
  if (!file.open(QIODevice::ReadOnly))
    throw FileSystemException("Couldn't read the cloud settings file " + file.fileName().toStdString() + ".");
  // Text that doesn't parse gives a discarded value here, which the object test below turns into a
  // FormatException.
  const auto json = nlohmann::json::parse(file.readAll().toStdString(), nullptr, /*allow_exceptions=*/false);
  const auto text = [&](const char* key) -> std::optional<QString> {
    const auto it = json.find(key);
    if (it == json.end()) return std::nullopt;
    if (!it->is_string()) throw FormatException(std::string("\"") + key + "\" in the cloud settings must be a text.");
    return QString::fromStdString(it->get<std::string>());
  };
  // Must come before the first lookup: find on something other than an object reports the key as
  // missing, and a broken file would then pass for one that names no cloud.
  if (!json.is_object()) throw FormatException("The cloud settings file is not a JSON object.");
  const auto fromFile = text("address");
  if (!fromFile) return std::nullopt;
  QString fileAuthority = text("certificateAuthority").value_or(QString());
  // A relative path is taken from the settings folder, not the working directory: "ca.pem" means
  // the file beside cloud.json.
  if (!fileAuthority.isEmpty() && QDir::isRelativePath(fileAuthority))
    fileAuthority = QDir(settingsFolder).filePath(fileAuthority);
  return checkedAddress(*fromFile, fileAuthority);
}

std::unique_ptr<SessionKeeper> fileSessionKeeper(const QString& path) { return std::make_unique<SessionFile>(path); }

std::shared_ptr<CloudApp> connectTill(const CloudAddress& address, const QString& applicationSupport) {
  QList<QSslCertificate> authorities;
  if (!address.certificateAuthority.isEmpty()) {
    authorities = QSslCertificate::fromPath(address.certificateAuthority, QSsl::Pem);
    // An empty list tells the connection to use the system's authorities, so a named file that
    // yields nothing has to stop here.
    if (authorities.isEmpty())
      throw FormatException("No certificate could be read from " + address.certificateAuthority.toStdString() + ".");
  }
  const QString& folder = applicationSupport;
  if (!QDir().mkpath(folder)) throw FileSystemException("Couldn't create the application support folder.");
  return connectRemoteCloud(address.url, std::move(authorities),
                            fileSessionKeeper(QDir(folder).filePath(QString::fromUtf8(kRemoteSessionFileName))));
}

FirebaseBootstrap::Connect tillConnector(QStringList arguments, std::shared_ptr<ProcessState> process) {
  // The function shares ownership of the process state, so the folders it looks up are still there
  // whenever start-up calls it.
  return [arguments = std::move(arguments), process](const CloudProjectOptions& options) -> std::shared_ptr<CloudApp> {
    const FolderRoots& roots = process->part<FolderRoots>();
    const auto address = cloudAddressFrom(arguments, roots.applicationSupport());
    return address ? connectTill(*address, roots.applicationSupport()) : connectEmbeddedDefault(options, *process);
  };
}

}  // namespace quorvel::cloud

#include "apps/classbar/src/toolbar/store/user_manager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <json/json.h>

#include "apps/classbar/src/toolbar/events/app_events.h"
#include "apps/classbar/src/toolbar/store/config_manager.h"
#include "apps/classbar/src/toolbar/util/file_names.h"
#include "apps/classbar/src/toolbar/wnd/wnd_controller.h"
#include "logging/log_stream.h"
#include "platform/codepage.h"

namespace {

// Constructed before main() on the main thread, so that its avatar downloader
// handles its events and network replies on the GUI thread.
UserManager g_userManager;

QString utf8(const Json::Value& value) { return QString::fromStdString(value.asString()); }

QString avatarFile(const QString& userId) {
  return "avatar/" + QString::fromStdString(safeFileName(userId.toStdString()));
}

}  // namespace

ClassInfo& ClassInfo::operator=(const ClassInfo& o) {
  classId = o.classId;
  className = o.className;
  gradeCode = o.gradeCode;
  gradeName = o.gradeName;
  subjectCode = o.subjectCode;
  subjectName = o.subjectName;
  phaseCode = o.phaseCode;
  phaseName = o.phaseName;
  displayName = o.displayName;
  key = o.classId + o.subjectCode;
  return *this;
}

// ---- AvatarDownloader ----

AvatarDownloader::AvatarDownloader() = default;
AvatarDownloader::~AvatarDownloader() = default;

bool AvatarDownloader::event(QEvent* event) {
  if (event->type() == eventType(DOWNLOAD_AVATAR)) download();
  return false;
}

void AvatarDownloader::download() {
  const UserInfo user = UserManager::instance().loginUserInfo();
  // A teacher without a picture is normal: nothing to fetch, the page shows its
  // default.
  if (user.avatarUrl.trimmed().isEmpty()) {
    postPlainEvent(&WndController::instance(), AVATAR_READY);
    return;
  }
  const QUrl url(user.avatarUrl, QUrl::TolerantMode);
  const QString scheme = url.scheme().toLower();
  if (scheme != "http" && scheme != "https") {
    LOGS_ERROR << "AvatarDownloader-----------头像下载失败！error:not an http address: "
               << user.avatarUrl.toStdString() << std::endl;
    postPlainEvent(&WndController::instance(), AVATAR_READY);
    return;
  }
  if (!manager_) {
    // Owned by the application, not by this static: Qt's network manager must go
    // while the application still exists (a later application makes a new one).
    manager_ = new QNetworkAccessManager(QCoreApplication::instance());
    connect(manager_, &QNetworkAccessManager::finished, this, &AvatarDownloader::onFinished);
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, manager_, [this] { stop(); });
  }
  QNetworkReply* reply = manager_->get(QNetworkRequest(url));
  // The file is named after the user the picture was asked for.
  reply->setProperty("avatarFile", avatarFile(user.id));
}

void AvatarDownloader::stop() {
  QNetworkAccessManager* manager = manager_;
  if (!manager) return;
  manager_ = nullptr;
  manager->disconnect(this);
  for (QNetworkReply* reply : manager->findChildren<QNetworkReply*>()) reply->abort();
  delete manager;
}

void AvatarDownloader::onFinished(QNetworkReply* reply) {
  reply->deleteLater();
  const QString file = reply->property("avatarFile").toString();
  const bool failed = reply->error() != QNetworkReply::NoError;
  if (failed) {
    LOGS_ERROR << "AvatarDownloader-----------头像下载失败！error:"
               << reply->errorString().toStdString() << std::endl;
  }
  QDir().mkpath("avatar");
  if (!failed) {
    QFile out(file);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) out.write(reply->readAll());
  }
  postPlainEvent(&WndController::instance(), AVATAR_READY);
}

// ---- UserManager ----

UserManager& UserManager::instance() { return g_userManager; }

UserManager::UserManager() = default;
UserManager::~UserManager() = default;

void UserManager::reset() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  login_ = false;
  phaseCode_.clear();
  phaseName_.clear();
  subjectCode_.clear();
  subjectName_.clear();
  subjectKey_ = "none";
  phase_ = 0;
  subjectKind_ = -1;
  currentClassId_.clear();
  user_ = UserInfo();
  classes_.clear();
}

void UserManager::setLoginState(bool state) {
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (login_ == state) return;
    login_ = state;
  }
  postPlainEvent(&WndController::instance(), LOGIN_STATE_CHANGED);
}

void UserManager::parseUserInfo(const Json::Value& json) {
  const Json::Value& info = json["arg"]["userInfo"];
  UserInfo user;
  user.id = utf8(info["uid"]);
  user.name = utf8(info["nick_name"]);
  user.loginName = utf8(info["login_name"]);
  user.avatarUrl = utf8(info["avatar_remote"]);
  user.avatarFileName = avatarFile(user.id);
  user.sso_tgt = utf8(info["sso_tgt"]);
  if (user.id.isEmpty() || user.name.isEmpty()) return;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    setLoginState(true);
    user_ = user;
    ConfigManager::instance().loadUserSettings(user.id.toStdString());
  }
  postPlainEvent(&downloader_, DOWNLOAD_AVATAR);
}

std::pair<int, std::string> UserManager::subjectKindOf(const std::string& name) {
  static const std::pair<const char*, std::pair<int, const char*>> table[] = {
      {"语文", {0, "chinese"}},      {"数学", {1, "math"}},
      {"英语", {2, "english"}},      {"物理", {3, "physics"}},
      {"化学", {4, "chemistry"}},    {"生物", {5, "biology"}},
      {"信息技术", {6, "information"}}, {"书法", {7, "handwriting"}},
      {"政治", {8, "law"}},          {"思想政治", {8, "law"}},
      {"道德与法治", {8, "law"}},    {"思想品德", {8, "law"}},
      {"品德与社会", {8, "law"}},    {"体育", {9, "pe"}},
      {"科学", {10, "science"}},
  };
  for (const auto& row : table)
    if (name == row.first) return {row.second.first, row.second.second};
  return {-1, "none"};
}

void UserManager::setPhaseAndSubject(const std::string& phaseCode, const std::string& phaseName,
                                     const std::string& subjectCode,
                                     const std::string& subjectName) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  phaseCode_ = phaseCode;
  phaseName_ = phaseName;
  subjectCode_ = subjectCode;
  subjectName_ = subjectName;
  if (phaseCode == "03") phase_ = 1;
  else if (phaseCode == "04") phase_ = 2;
  else if (phaseCode == "05") phase_ = 3;
  const auto kind = subjectKindOf(subjectName);
  subjectKind_ = kind.first;
  subjectKey_ = kind.second;
}

void UserManager::parseClassList(const Json::Value& json) {
  const Json::Value& arg = json["arg"];
  const QString current = utf8(arg["current_classid"]) + utf8(arg["current_subjectcode"]);
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    currentClassId_ = current;
    classes_.clear();
    const Json::Value& list = arg["classlist"];
    for (Json::Value::ArrayIndex i = 0; list.isArray() && i < list.size(); ++i) {
      const Json::Value& e = list[i];
      ClassInfo c;
      c.classId = utf8(e["classid"]);
      c.className = utf8(e["classname"]);
      c.gradeCode = utf8(e["gradecode"]);
      c.gradeName = utf8(e["gradename"]);
      c.subjectCode = utf8(e["subjectcode"]);
      c.subjectName = utf8(e["subjectname"]);
      c.phaseCode = utf8(e["phasecode"]);
      c.phaseName = utf8(e["phasename"]);
      c.displayName = c.gradeName + c.className;
      if (!c.subjectName.isEmpty()) c.displayName += QString::fromUtf8(" \xC2\xB7 ") + c.subjectName;
      c.key = c.classId + c.subjectCode;
      classes_[c.key] = c;
    }
  }
  ClassInfo info;
  if (getClassInfo(info))
    setPhaseAndSubject(info.phaseCode.toStdString(),
                       platform::utf8_to_ansi(info.phaseName.toStdString()),
                       info.subjectCode.toStdString(),
                       platform::utf8_to_ansi(info.subjectName.toStdString()));
}

bool UserManager::getClassInfo(ClassInfo& out, const QString& key) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto it = classes_.find(key.isEmpty() ? currentClassId_ : key);
  if (it == classes_.end()) return false;
  out = it->second;
  return true;
}

void UserManager::setCurrentClassId(const QString& key) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  currentClassId_ = key;
}

bool UserManager::isLogin() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return login_ && !user_.id.isEmpty();
}
int UserManager::phase() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return phase_;
}
int UserManager::subjectKind() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return subjectKind_;
}
std::string UserManager::subjectKey() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return subjectKey_;
}
std::string UserManager::subjectName() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return subjectName_;
}
std::string UserManager::phaseName() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return phaseName_;
}
QString UserManager::currentClassId() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return currentClassId_;
}
UserInfo UserManager::loginUserInfo() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return user_;
}
std::map<QString, ClassInfo> UserManager::classes() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return classes_;
}

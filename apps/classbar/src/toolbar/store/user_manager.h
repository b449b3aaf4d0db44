#pragma once
// The teacher as the home application reports it on the bus: login state, user,
// school phase and subject (with the subject's kind and English key), the classes
// and the current class; and the avatar picture fetched into "avatar/<user id>".
// Written on the bus thread, read on the GUI thread; every access holds the lock.
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>

#include <map>
#include <mutex>
#include <string>

namespace Json {
class Value;
}
class QNetworkAccessManager;
class QNetworkReply;

class UserInfo {
  Q_GADGET
  Q_PROPERTY(QString id MEMBER id)
  Q_PROPERTY(QString name MEMBER name)
  Q_PROPERTY(QString loginName MEMBER loginName)
  Q_PROPERTY(QString avatarUrl MEMBER avatarUrl)
  Q_PROPERTY(QString avatarFileName MEMBER avatarFileName)
  Q_PROPERTY(QString sso_tgt MEMBER sso_tgt)
 public:
  QString id, name, loginName, avatarUrl, avatarFileName, sso_tgt;
};

class ClassInfo {
  Q_GADGET
  Q_PROPERTY(QString classId MEMBER classId)
  Q_PROPERTY(QString key MEMBER key)
  Q_PROPERTY(QString className MEMBER className)
  Q_PROPERTY(QString gradeCode MEMBER gradeCode)
  Q_PROPERTY(QString gradeName MEMBER gradeName)
  Q_PROPERTY(QString subjectCode MEMBER subjectCode)
  Q_PROPERTY(QString subjectName MEMBER subjectName)
  Q_PROPERTY(QString phaseCode MEMBER phaseCode)
  Q_PROPERTY(QString phaseName MEMBER phaseName)
  Q_PROPERTY(QString displayName MEMBER displayName)
 public:
  ClassInfo() = default;
  ClassInfo(const ClassInfo& other) { *this = other; }
  // Copies every property; the key is always classId followed by subjectCode.
  ClassInfo& operator=(const ClassInfo& other);

  QString classId, key, className, gradeCode, gradeName, subjectCode, subjectName, phaseCode,
      phaseName, displayName;
};

Q_DECLARE_METATYPE(UserInfo)
Q_DECLARE_METATYPE(ClassInfo)

// Fetches the login user's avatar on the GUI thread when DOWNLOAD_AVATAR arrives,
// writes it to "avatar/<user id>" in the working folder and posts AVATAR_READY to
// WndController (after an error too, which is logged). Only http and https
// addresses are fetched. A download still running when the application is about to
// quit is aborted (nothing is posted for it).
class AvatarDownloader : public QObject {
  Q_OBJECT
 public:
  AvatarDownloader();
  ~AvatarDownloader() override;
  bool event(QEvent* event) override;
  void download();
  // Aborts a download in flight and deletes the network manager while the application
  // still exists: Qt never frees the network objects of a request that is still
  // running when the application goes. The next download makes a new manager.
  void stop();

 private:
  void onFinished(QNetworkReply* reply);
  QPointer<QNetworkAccessManager> manager_;
};

class UserManager : public QObject {
  Q_OBJECT
 public:
  static UserManager& instance();

  // Stores the state and posts LOGIN_STATE_CHANGED when it changed.
  void setLoginState(bool state);
  // A login message: with a uid and a nick name the user is logged in, its settings
  // are loaded and its avatar is fetched; otherwise nothing changes.
  void parseUserInfo(const Json::Value& json);
  void setPhaseAndSubject(const std::string& phaseCode, const std::string& phaseName,
                          const std::string& subjectCode, const std::string& subjectName);
  void parseClassList(const Json::Value& json);
  // An empty key means the current class. False when there is no such class.
  bool getClassInfo(ClassInfo& out, const QString& key = QString()) const;
  void setCurrentClassId(const QString& key);

  bool isLogin() const;
  int phase() const;
  int subjectKind() const;
  std::string subjectKey() const;
  std::string subjectName() const;
  std::string phaseName() const;
  QString currentClassId() const;
  UserInfo loginUserInfo() const;
  std::map<QString, ClassInfo> classes() const;
  AvatarDownloader* avatarDownloader() { return &downloader_; }
  // Back to the state of a fresh process: nobody logged in, no subject, no classes
  // (posts nothing).
  void reset();

  // Subject kind and English key of a subject name (-1 and "none" when unknown).
  static std::pair<int, std::string> subjectKindOf(const std::string& subjectName);

  UserManager();
  ~UserManager() override;

 private:
  mutable std::recursive_mutex mutex_;
  bool login_ = false;
  std::string phaseCode_, phaseName_, subjectCode_, subjectName_;
  std::string subjectKey_ = "none";
  int phase_ = 0;
  int subjectKind_ = -1;
  QString currentClassId_;
  UserInfo user_;
  AvatarDownloader downloader_;
  std::map<QString, ClassInfo> classes_;
};

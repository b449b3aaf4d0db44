#pragma once
// What the Qt Quick page sees of the native state, published as the singleton "DM".
// Every property is computed on each read from the stores and the hub's
// presentation list; nothing is copied into this object. WndController emits the
// change signals when the stores behind them changed.
#include <QObject>
#include <QString>
#include <QVariantList>

#include <mutex>
#include <vector>

#include "apps/classbar/src/toolbar/store/user_manager.h"

struct PptWindowInfo;

// One entry of the page's presentation list.
class QPptInfo {
  Q_GADGET
  Q_PROPERTY(QString id MEMBER id CONSTANT)
  Q_PROPERTY(QString name MEMBER name CONSTANT)
 public:
  QString id, name;
};
Q_DECLARE_METATYPE(QPptInfo)

class DataModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QVariantList classList READ classList NOTIFY classListChanged)
  Q_PROPERTY(QVariantList pptInfoList READ pptInfoList CONSTANT)
  Q_PROPERTY(UserInfo loginUserInfo READ loginUserInfo NOTIFY loginUserInfoChanged)
  Q_PROPERTY(QString subjectName READ subjectName NOTIFY subjectNameChanged)
  // The login user's avatar picture as a file URL; "" while there is no such file.
  Q_PROPERTY(QString avatarSource READ avatarSource NOTIFY loginUserInfoChanged)
  Q_PROPERTY(QString currentClassId READ currentClassId CONSTANT)
  Q_PROPERTY(QString classState READ classState CONSTANT)
  Q_PROPERTY(QString freezeState READ freezeState CONSTANT)
  Q_PROPERTY(bool isClassTeaching READ isClassTeaching CONSTANT)
  Q_PROPERTY(int clientMode READ clientMode CONSTANT)
  Q_PROPERTY(int assistantMode READ assistantMode CONSTANT)
  Q_PROPERTY(QString markState READ markState CONSTANT)
  Q_PROPERTY(QString lockScreenState READ lockScreenState CONSTANT)
  Q_PROPERTY(QString screenBroadcastState READ screenBroadcastState CONSTANT)
  Q_PROPERTY(bool isDraftBoxShow READ isDraftBoxShow NOTIFY interactLayoutChanged)
  Q_PROPERTY(bool isQuizShow READ isQuizShow NOTIFY interactLayoutChanged)
  Q_PROPERTY(bool isScreenMonitorShow READ isScreenMonitorShow NOTIFY interactLayoutChanged)
  Q_PROPERTY(bool isScreenBroadcastShow READ isScreenBroadcastShow NOTIFY interactLayoutChanged)
  Q_PROPERTY(bool isLockScreenControlShow READ isLockScreenControlShow NOTIFY interactLayoutChanged)
  Q_PROPERTY(bool isShareShow READ isShareShow NOTIFY interactLayoutChanged)
  Q_PROPERTY(bool isDiscussShow READ isDiscussShow NOTIFY interactLayoutChanged)
  Q_PROPERTY(bool isInteractShow READ isInteractShow CONSTANT)
  Q_PROPERTY(bool isInteractExShow READ isInteractExShow CONSTANT)
  Q_PROPERTY(int interactExMode READ interactExMode CONSTANT)

 public:
  static DataModel& instance();

  QVariantList classList() const;
  QVariantList pptInfoList() const;
  UserInfo loginUserInfo() const;
  QString avatarSource() const;
  QString subjectName() const;
  QString currentClassId() const;
  QString classState() const;
  QString freezeState() const;
  bool isClassTeaching() const;
  int clientMode() const;
  int assistantMode() const;
  QString markState() const;
  QString lockScreenState() const;
  QString screenBroadcastState() const;
  bool isDraftBoxShow() const;
  bool isQuizShow() const;
  bool isScreenMonitorShow() const;
  bool isScreenBroadcastShow() const;
  bool isLockScreenControlShow() const;
  bool isShareShow() const;
  bool isDiscussShow() const;
  bool isInteractShow() const;
  bool isInteractExShow() const;
  int interactExMode() const;

  // The page's list from the hub's (oldest first): the newest presentation and,
  // when another one is being shown, that one; else the two newest.
  static std::vector<QPptInfo> selectPpts(const std::vector<PptWindowInfo>& list);

 signals:
  void classListChanged();
  void loginUserInfoChanged();
  void subjectNameChanged();
  void interactLayoutChanged();

 private:
  mutable std::mutex mutex_;  // held while the two lists are built
};

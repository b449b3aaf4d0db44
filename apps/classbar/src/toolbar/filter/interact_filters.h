#pragma once
// The receivers of the interaction dialog ("dlgInteract") and of the subject pages
// ("dlgSubject"), and the focus tool's test-page receiver ("spotlight", registered by
// nobody). GUI thread, as the other filters.
#include <string>
#include <vector>

#include "apps/classbar/src/toolbar/filter/qml_event_filters.h"

// Each button starts an interaction of InteractManager (the name list, the random
// picker and the contest board are reported here too); the mark switch toggles the
// mark setting in a class. Then the tool goes back to "select".
class InteractEventFilter : public QmlEventFilter {
  Q_OBJECT
 public:
  ~InteractEventFilter() override;
  bool event(QEvent* event) override;
};

// One teaching app of the home application's app store behind a subject page button.
struct SubjectApp {
  const char* command;       // the button's objectName on the subject pages
  const char* appName;       // the app store's name (phase 1 for the two-name row)
  const char* juniorAppName; // the name outside phase 1, or nullptr when the same
  // The usage event id for the teacher's school phase (1 primary, 2 junior, 3 senior)
  // and subject kind; "" for none.
  const char* (*usageId)(int phase, int subjectKind);
};
const std::vector<SubjectApp>& subjectApps();

// Asks the home application to start the pressed page's app, reports its usage, and
// goes back to "select".
class SubjectEventFilter : public QmlEventFilter {
  Q_OBJECT
 public:
  ~SubjectEventFilter() override;
  bool event(QEvent* event) override;
  static void callUserApp(const std::string& appName);
};

// Takes the page commands and does nothing with them.
class SpotlightEventFilter : public QmlEventFilter {
  Q_OBJECT
 public:
  ~SpotlightEventFilter() override;
  bool event(QEvent* event) override;
};

#pragma once
// Text needs a Qt GUI application (fonts); the tests share one per process.
namespace d2test {
void EnsureGuiApplication();
}

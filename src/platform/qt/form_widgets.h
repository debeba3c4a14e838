#pragma once

#include <QRect>
#include <QString>
#include <string>

class QLineEdit;

namespace pastrel {

QString qstr(const std::string& s);
// A text box's text as the widget shows it: every line break as one LF.
QString display_text(const std::string& s);
// The font family the windows are drawn in: `wanted` when this desktop has it, else the
// closest one it has to Windows' 8 point sans serif; empty when it has none of them.
QString layout_family(const QString& wanted);
// Places a read-only field at `designed`, wider around its centre if its text needs it.
void fit_centred(QLineEdit& e, QRect designed);

}  // namespace pastrel

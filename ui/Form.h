#pragma once
// A top-level window placed by its outer rectangle, frame and title bar included, as the
// windows of this program are laid out. Qt sizes a window's client area, and the frame
// is known only once a window manager has framed it: until then the client area takes
// the outer size, and when the frame arrives the client area shrinks to fit it.

#include <QRect>
#include <QWidget>

class TForm : public QWidget {
    Q_OBJECT
public:
    explicit TForm(QWidget* parent = nullptr);

    void SetOuterGeometry(const QRect& outer);

protected:
    bool event(QEvent* event) override;

private:
    void FitFrame();

    QRect FOuter;
    bool FFrameFitted = false;
};

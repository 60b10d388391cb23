#pragma once
// A framed group: an etched frame whose top edge runs through the middle of the caption
// line, and the caption written over it from x = 8 on the window's background, blanks
// included, so that leading and trailing blanks widen the gap in the frame. It never
// takes the focus; its children take its place in the tab order.

#include <QWidget>

class TGroupBox : public QWidget {
    Q_OBJECT
public:
    explicit TGroupBox(const QString& caption, QWidget* parent = nullptr);
    const QString& Caption() const { return FCaption; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString FCaption;
};

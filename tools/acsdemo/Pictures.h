#pragma once

#include <map>
#include <QByteArray>
#include <QDate>
#include <QImage>
#include <QString>

namespace acsdemo {

struct PersonName;
class Random;

// The drawn features of a person's portrait, chosen once so that the photo and the
// passport scan of one person look alike.
struct Look
{
    int background = 0;
    int skin = 0;
    int hair = 0;
    int clothes = 0;
    bool female = false;

    static Look random(Random &random, bool female);
};

// Draws the JPEG pictures of the demo site: a portrait with the person's initials and a
// passport page. Faces without initials are drawn once per look and reused, which keeps a
// large site fast.
class Pictures
{
public:
    static constexpr int portraitWidth = 150;
    static constexpr int portraitHeight = 200;

    QByteArray portrait(const Look &look, const QString &initials);
    QByteArray passport(const Look &look, const PersonName &name, QDate birth, const QString &number);

private:
    const QImage &face(const Look &look);

    std::map<int, QImage> m_faces;
};

} // namespace acsdemo

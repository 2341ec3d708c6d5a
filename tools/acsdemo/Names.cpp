/*
 * Generates random Russian personal names: last name, first name, patronymic and sex. makeName
 * usually combines a masculine last name, made feminine by feminine() for women, with a first name
 * of the matching sex and one side of a patronymic pair. Otherwise it takes a whole foreign name
 * from its own table. It then rarely mimics operator typing habits. PersonName::fullName and
 * initials format the result.
 */
#include "Names.h"

#include "Random.h"

#include <string_view>

namespace acsdemo {

namespace {

using Text = const char *;

// Masculine forms; the feminine one is derived by feminine().
constexpr Text lastNames[] = {
    "Иванов",     "Смирнов",    "Кузнецов",   "Попов",       "Васильев",   "Петров",    "Соколов",  "Михайлов",
    "Новиков",    "Фёдоров",    "Морозов",    "Волков",      "Алексеев",   "Лебедев",   "Семёнов",  "Егоров",
    "Павлов",     "Козлов",     "Степанов",   "Николаев",    "Орлов",      "Андреев",   "Макаров",  "Никитин",
    "Захаров",    "Зайцев",     "Соловьёв",   "Борисов",     "Яковлев",    "Григорьев", "Романов",  "Воробьёв",
    "Сергеев",    "Кузьмин",    "Фролов",     "Александров", "Дмитриев",   "Королёв",   "Гусев",    "Киселёв",
    "Ильин",      "Максимов",   "Поляков",    "Сорокин",     "Виноградов", "Ковалёв",   "Белов",    "Медведев",
    "Антонов",    "Тарасов",    "Жуков",      "Баранов",     "Филиппов",   "Комаров",   "Давыдов",  "Беляев",
    "Герасимов",  "Богданов",   "Осипов",     "Сидоров",     "Матвеев",    "Титов",     "Марков",   "Миронов",
    "Крылов",     "Куликов",    "Карпов",     "Власов",      "Мельников",  "Денисов",   "Гаврилов", "Тихонов",
    "Казаков",    "Афанасьев",  "Данилов",    "Савельев",    "Тимофеев",   "Фомин",     "Чернов",   "Абрамов",
    "Мартынов",   "Ефимов",     "Федотов",    "Щербаков",    "Назаров",    "Калинин",   "Исаев",    "Чернышёв",
    "Быков",      "Маслов",     "Родионов",   "Коновалов",   "Лазарев",    "Воронин",   "Климов",   "Филатов",
    "Пономарёв",  "Голубев",    "Кудрявцев",  "Прохоров",    "Наумов",     "Потапов",   "Журавлёв", "Овчинников",
    "Трофимов",   "Леонов",     "Соболев",    "Ермаков",     "Колесников", "Гончаров",  "Сивцев",   "Никифоров",
    "Грачёв",     "Котов",      "Гришин",     "Архипов",     "Громов",     "Кириллов",  "Малышев",  "Румянцев",
    "Вишневский", "Островский", "Покровский", "Высоцкий",    "Троицкий",   "Толстой",   "Шевченко", "Коваленко",
    "Бондаренко", "Черных",     "Седых",      "Долгих",
};

constexpr Text maleFirstNames[] = {
    "Александр", "Алексей", "Анатолий", "Андрей",     "Антон",   "Аркадий",  "Артём",     "Борис",     "Вадим",
    "Валентин",  "Валерий", "Василий",  "Виктор",     "Виталий", "Владимир", "Владислав", "Вячеслав",  "Геннадий",
    "Георгий",   "Глеб",    "Григорий", "Даниил",     "Денис",   "Дмитрий",  "Евгений",   "Егор",      "Иван",
    "Игорь",     "Илья",    "Кирилл",   "Константин", "Леонид",  "Максим",   "Матвей",    "Михаил",    "Никита",
    "Николай",   "Олег",    "Павел",    "Пётр",       "Роман",   "Руслан",   "Сергей",    "Станислав", "Степан",
    "Тимофей",   "Фёдор",   "Юрий",     "Ярослав",
};

constexpr Text femaleFirstNames[] = {
    "Александра", "Алина",   "Алла",     "Анастасия", "Анна",   "Валентина", "Валерия", "Вера",      "Виктория",
    "Галина",     "Дарья",   "Евгения",  "Екатерина", "Елена",  "Елизавета", "Жанна",   "Зоя",       "Инна",
    "Ирина",      "Карина",  "Кристина", "Ксения",    "Лариса", "Любовь",    "Людмила", "Маргарита", "Марина",
    "Мария",      "Надежда", "Наталья",  "Нина",      "Оксана", "Ольга",     "Полина",  "Светлана",  "София",
    "Таисия",     "Тамара",  "Татьяна",  "Ульяна",    "Юлия",   "Яна",
};

// Both forms of one patronymic sit together, so the sex alone decides which one is used.
struct Patronymic
{
    Text male;
    Text female;
};

// The patronymic is picked independently of the first name. The last four have irregular feminine
// forms, such as Ильич and Ильинична, which no suffix rule would give.
constexpr Patronymic patronymics[] = {
    {"Александрович", "Александровна"},
    {"Алексеевич", "Алексеевна"},
    {"Анатольевич", "Анатольевна"},
    {"Андреевич", "Андреевна"},
    {"Борисович", "Борисовна"},
    {"Валерьевич", "Валерьевна"},
    {"Васильевич", "Васильевна"},
    {"Викторович", "Викторовна"},
    {"Владимирович", "Владимировна"},
    {"Вячеславович", "Вячеславовна"},
    {"Геннадьевич", "Геннадьевна"},
    {"Григорьевич", "Григорьевна"},
    {"Дмитриевич", "Дмитриевна"},
    {"Евгеньевич", "Евгеньевна"},
    {"Иванович", "Ивановна"},
    {"Игоревич", "Игоревна"},
    {"Константинович", "Константиновна"},
    {"Леонидович", "Леонидовна"},
    {"Львович", "Львовна"},
    {"Максимович", "Максимовна"},
    {"Михайлович", "Михайловна"},
    {"Николаевич", "Николаевна"},
    {"Олегович", "Олеговна"},
    {"Павлович", "Павловна"},
    {"Петрович", "Петровна"},
    {"Романович", "Романовна"},
    {"Сергеевич", "Сергеевна"},
    {"Степанович", "Степановна"},
    {"Фёдорович", "Фёдоровна"},
    {"Юрьевич", "Юрьевна"},
    {"Ильич", "Ильинична"},
    {"Никитич", "Никитична"},
    {"Кузьмич", "Кузьминична"},
    {"Фомич", "Фоминична"},
};

// Names whose patronymic does not follow the Russian endings, or that have none
// (a null patronymic stands for a missing value, not an empty text).
struct ForeignName
{
    Text lastName;
    Text firstName;
    Text secondName;
    bool female;
};

// Each row is taken whole, sex included. A nullptr secondName becomes a null QString in text().
constexpr ForeignName foreignNames[] = {
    {"Мамедов", "Руслан", "Ильхам оглы", false},
    {"Алиев", "Эльдар", "Гусейн оглы", false},
    {"Гасанов", "Тимур", "Рашид оглы", false},
    {"Алиева", "Севда", "Гусейн кызы", true},
    {"Мамедова", "Лейла", "Ильхам кызы", true},
    {"Ким", "Виктор", "", false},
    {"Пак", "Елена", "", true},
    {"Цой", "Андрей", nullptr, false},
    {"Шмидт", "Анна", "", true},
    {"Мюллер", "Томас", nullptr, false},
};

// nullptr maps to a null QString. This lets makeName's capital-letters branch tell a missing
// patronymic from one that is present.
QString text(Text utf8)
{
    return utf8 ? QString::fromUtf8(utf8) : QString();
}

// Derives the feminine form from the ending. Иванов becomes Иванова, Никитин becomes Никитина,
// Вишневский becomes Вишневская and Толстой becomes Толстая; any other ending is returned
// unchanged.
QString feminine(const QString &lastName)
{
    const auto endsWith = [&lastName](std::u16string_view ending) { return lastName.endsWith(QStringView(ending)); };
    if (endsWith(u"ов") || endsWith(u"ёв") || endsWith(u"ев") || endsWith(u"ин") || endsWith(u"ын"))
        return lastName + u'а';
    if (endsWith(u"ий") || endsWith(u"ой"))
        return lastName.chopped(2) + QStringLiteral("ая");
    return lastName; // Шевченко, Черных: the same for both sexes
}

} // namespace

QString PersonName::fullName() const
{
    // The patronymic is trimmed before the blank test and before it is appended. A trailing blank,
    // an empty patronymic or a null one therefore adds no extra space.
    QString result = lastName + u' ' + firstName;
    if (!secondName.trimmed().isEmpty())
        result += u' ' + secondName.trimmed();
    return result;
}

QString PersonName::initials() const
{
    // The first letter of the first name comes before the first letter of the last name; an empty
    // part adds nothing.
    return firstName.left(1) + lastName.left(1);
}

PersonName makeName(Random &random)
{
    PersonName name;
    // About 3.5% of names come whole from foreignNames.
    if (random.chance(0.035)) {
        const auto &foreign = random.pick(foreignNames);
        name = {text(foreign.lastName), text(foreign.firstName), text(foreign.secondName), foreign.female};
    } else {
        // The draws run in a fixed order: sex, last name, patronymic, then first name. Reordering
        // them changes every later name for a seed.
        name.female = random.chance(0.45);
        const QString lastName = text(random.pick(lastNames));
        const auto &patronymic = random.pick(patronymics);
        name.lastName = name.female ? feminine(lastName) : lastName;
        name.firstName = text(name.female ? random.pick(femaleFirstNames) : random.pick(maleFirstNames));
        name.secondName = text(name.female ? patronymic.female : patronymic.male);
    }
    // Operators' habits: a record typed in capitals, a patronymic with a trailing blank.
    if (random.chance(0.005)) {
        name.lastName = name.lastName.toUpper();
        name.firstName = name.firstName.toUpper();
        // A null patronymic stays null instead of passing through toUpper.
        if (!name.secondName.isNull())
            name.secondName = name.secondName.toUpper();
    } else if (!name.secondName.isEmpty() && random.chance(0.005)) {
        name.secondName += u' ';
    }
    return name;
}

} // namespace acsdemo

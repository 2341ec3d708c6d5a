/*
 * Holds the demo site's fixed reference data as constexpr tables and hands each one out through an
 * accessor that returns a std::span over it. Department rows link to one another by row index.
 * Their levels and innerDoors texts name entries of the access-level and device tables by exact
 * text, several to a string, separated by '|'. A device is known elsewhere by its position:
 * deviceIndex turns a label into that index. The arrays have static storage, so the spans stay
 * valid for the whole run.
 */
#include "Catalogue.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace acsdemo {

namespace {

using enum Workplace;

// The main gate plus the weekday 07:00–20:00 schedule, as one text reused by most office
// departments.
constexpr const char *officeLevels = "Главная проходная|Рабочие дни 07:00–20:00";

// Row order matters. parent is the row index of the parent department, and every parent comes
// before its children: Расчётный отдел at row 2 points to Бухгалтерия at row 1. Inserting a row
// shifts the parent numbers of all later rows. Names are not unique keys, because Отдел снабжения
// is both row 16 under Производство and row 22 under Служба логистики. Only Отдел маркетинга is
// removed, and it has weight 0. Only the two guard posts are shift work.
constexpr DepartmentSpec departmentList[] = {
    {"Дирекция", -1, 2, Office,
     "Генеральный директор|Заместитель генерального директора|Помощник руководителя|Секретарь-референт",
     "Круглосуточный доступ|Главная проходная", "", false, false, false},
    {"Бухгалтерия", 0, 1, Office, "Главный бухгалтер|Бухгалтер|Экономист", officeLevels, "", false, false, false},
    {"Расчётный отдел", 1, 3, Office, "Бухгалтер-расчётчик|Экономист", "", "Архив бухгалтерии", true, false, false},
    {"Отдел материального учёта", 1, 3, Office, "Бухгалтер|Экономист", "Главная проходная|Архив бухгалтерии",
     "Архив бухгалтерии", false, false, false},
    {"Отдел кадров", 0, 3, Office, "Начальник отдела кадров|Специалист по кадрам|Инспектор по кадрам", officeLevels, "",
     false, false, false},
    {"Юридический отдел", 0, 2, Office, "Начальник юридического отдела|Юрисконсульт", officeLevels, "", false, false,
     false},
    {"Административно-хозяйственный отдел", 0, 4, Office,
     "Заведующий хозяйством|Уборщик служебных помещений|Электрик|Сантехник", "Главная проходная|Цех №1|Цех №2",
     "Дверь цеха №1|Дверь цеха №2", false, false, false},
    {"Отдел маркетинга", 0, 0, Office, "Маркетолог|Менеджер по рекламе", officeLevels, "", false, true, false},
    {"Производство", -1, 1, Plant, "Директор по производству|Главный инженер", "Главная проходная|Цех №1|Цех №2", "",
     false, false, false},
    {"Цех №1", 8, 2, Plant, "Начальник цеха|Мастер участка|Технолог", "Главная проходная|Цех №1", "Дверь цеха №1",
     false, false, false},
    {"Участок сборки", 9, 14, Plant, "Мастер участка|Слесарь-сборщик|Электромонтажник|Слесарь-сборщик", "",
     "Дверь цеха №1", true, false, false},
    {"Участок покраски", 9, 8, Plant, "Мастер участка|Маляр|Подсобный рабочий", "", "Дверь цеха №1", true, false,
     false},
    {"Цех №2", 8, 2, Plant, "Начальник цеха|Мастер участка|Технолог", "Главная проходная|Цех №2", "Дверь цеха №2",
     false, false, false},
    {"Участок механообработки", 12, 14, Plant, "Мастер участка|Оператор станков с ЧПУ|Токарь|Фрезеровщик", "",
     "Дверь цеха №2", true, false, false},
    {"Участок термообработки", 12, 6, Plant, "Мастер участка|Термист|Подсобный рабочий",
     "Главная проходная|Цех №2|Рабочие дни 07:00–20:00", "Дверь цеха №2", false, false, false},
    {"Отдел технического контроля", 8, 5, Plant, "Начальник ОТК|Контролёр ОТК|Инженер по качеству",
     "Главная проходная|Цех №1|Цех №2|Лаборатория ОТК", "Лаборатория ОТК|Дверь цеха №2", false, false, false},
    {"Отдел снабжения", 8, 3, Office, "Начальник отдела снабжения|Менеджер по закупкам", officeLevels, "", false, false,
     false},
    {"Служба логистики", -1, 1, Warehouse, "Директор по логистике",
     "Главная проходная|Проходная склада|КПП-2 (транспорт)", "", false, false, false},
    {"Склад готовой продукции", 17, 2, Warehouse, "Заведующий складом|Кладовщик", "Проходная склада", "", false, false,
     false},
    {"Приёмка", 18, 6, Warehouse, "Кладовщик|Грузчик|Водитель погрузчика", "", "", true, false, false},
    {"Отгрузка", 18, 8, Warehouse, "Кладовщик|Грузчик|Водитель погрузчика|Комплектовщик", "", "", true, false, false},
    {"Транспортный отдел", 17, 5, Warehouse, "Начальник транспортного отдела|Водитель|Диспетчер|Логист",
     "Проходная склада|КПП-2 (транспорт)", "Ворота КПП-2", false, false, false},
    {"Отдел снабжения", 17, 3, Warehouse, "Менеджер по закупкам|Логист", "Проходная склада|Главная проходная", "",
     false, false, false},
    {"Служба ИТ", -1, 1, Office, "Директор по ИТ", "Главная проходная|Серверная|Круглосуточный доступ", "", false,
     false, false},
    {"Отдел поддержки", 23, 4, Office, "Системный администратор|Инженер техподдержки", "", "Дверь серверной", true,
     false, false},
    {"Отдел разработки", 23, 4, Office, "Ведущий программист|Программист|Тестировщик|Аналитик", officeLevels, "", false,
     false, false},
    {"Служба безопасности", -1, 1, Security, "Начальник службы безопасности|Специалист по безопасности",
     "Круглосуточный доступ|Пост охраны", "", false, false, false},
    // Охрана inherits but still carries a level of its own; its posts inherit from it.
    {"Охрана", 26, 1, Security, "Начальник охраны", "Пост охраны", "Пост охраны", true, false, false},
    {"Пост №1", 27, 3, Security, "Старший смены|Охранник", "", "Пост охраны", true, false, true},
    {"Пост №2", 27, 3, Security, "Старший смены|Охранник", "", "Пост охраны", true, false, true},
};

// Each of the three entries is flagged removed. Маркетолог also appears in the positions text of
// the removed Отдел маркетинга.
constexpr PositionSpec retiredPositionList[] = {{"Табельщик", true}, {"Машинистка", true}, {"Маркетолог", true}};

// A device's index in this array is its identity for the rest of the program. deviceIndex returns
// it, and per-device vectors such as the event writer's m_gate are indexed by it, so reordering
// rows changes which device events are logged against. Only Лаборатория ОТК and Архив бухгалтерии
// have named set to false.
constexpr DeviceSpec deviceList[] = {
    {"Турникет 1 (вход)", true, DeviceRole::Entry, "ТРВ-04"},
    {"Турникет 1 (выход)", true, DeviceRole::Exit, "ТРВ-04"},
    {"Турникет 2 (вход)", true, DeviceRole::Entry, "ТРВ-04"},
    {"Турникет 2 (выход)", true, DeviceRole::Exit, "ТРВ-04"},
    {"Проходная склада (вход)", true, DeviceRole::Entry, "ТРВ-04"},
    {"Проходная склада (выход)", true, DeviceRole::Exit, "ТРВ-04"},
    {"Дверь серверной", true, DeviceRole::Door, "КД-2"},
    {"Ворота КПП-2", true, DeviceRole::Door, "КВ-1"},
    {"Пост охраны", true, DeviceRole::Door, "КД-2"},
    {"Дверь цеха №1", true, DeviceRole::Door, "КД-2"},
    {"Дверь цеха №2", true, DeviceRole::Door, "КД-2"},
    {"Лаборатория ОТК", false, DeviceRole::Door, "КД-1"},
    {"Архив бухгалтерии", false, DeviceRole::Door, "КД-1"},
};

// These names are what the levels texts in departmentList refer to. Гостевой is not named by any
// department row.
constexpr AccessLevelSpec accessLevelList[] = {
    {"Главная проходная", "Турникеты 1 и 2, вход и выход"},
    {"Проходная склада", "Турникеты проходной склада"},
    {"Цех №1", "Дверь цеха №1"},
    {"Цех №2", "Дверь цеха №2"},
    {"Серверная", "Дверь серверной, только служба ИТ"},
    {"КПП-2 (транспорт)", "Въезд и выезд транспорта через ворота КПП-2"},
    {"Пост охраны", "Обход постов охраны"},
    {"Лаборатория ОТК", "Дверь лаборатории отдела технического контроля"},
    {"Архив бухгалтерии", "Дверь архива"},
    {"Круглосуточный доступ", "Все точки прохода без ограничения по времени"},
    {"Рабочие дни 07:00–20:00", "Главная проходная по рабочим дням с 07:00 до 20:00"},
    {"Гостевой", "Главная проходная в сопровождении сотрудника"},
};

// Брелок EM-Marine is a key-fob form of the first entry.
constexpr const char *cardTypeList[] = {"EM-Marine", "Mifare Classic 1K", "Mifare Plus", "HID iCLASS",
                                        "Брелок EM-Marine"};

// Cities and streets are separate lists with no link between a city and its streets.
constexpr const char *cityList[] = {"г. Москва",  "г. Подольск", "г. Химки",    "г. Мытищи",
                                    "г. Королёв", "г. Люберцы",  "г. Балашиха", "пос. Ильинский"};

constexpr const char *streetList[] = {"ул. Ленина",     "ул. Садовая",   "пр-т Мира",       "ул. Гагарина",
                                      "ул. Советская",  "ул. Школьная",  "ул. Лесная",      "ул. Молодёжная",
                                      "б-р Строителей", "ул. Заводская", "ул. Центральная", "ш. Энтузиастов",
                                      "ул. Парковая"};

constexpr const char *commentList[] = {"Совместитель",
                                       "Стажёр",
                                       "Временный пропуск",
                                       "Работает по графику 2/2",
                                       "Декретный отпуск",
                                       "Пропуск выдан взамен утерянного",
                                       "Материально ответственный",
                                       "Допуск к работам на высоте"};

constexpr const char *phoneKindList[] = {"Мобильный", "Рабочий", "Домашний"};

// Three-digit codes, stored as text.
constexpr const char *mobileCodeList[] = {"916", "903", "925", "985", "968", "926", "905"};

} // namespace

// Each accessor converts its static array to a span implicitly. The span covers the whole array,
// so callers may keep it.
std::span<const DepartmentSpec> departments()
{
    return departmentList;
}

std::span<const PositionSpec> retiredPositions()
{
    return retiredPositionList;
}

std::span<const DeviceSpec> devices()
{
    return deviceList;
}

std::span<const AccessLevelSpec> accessLevels()
{
    return accessLevelList;
}

// With the element type const char *const, both the pointers and the texts are read-only through
// the span.
std::span<const char *const> cardTypes()
{
    return cardTypeList;
}

std::span<const char *const> cities()
{
    return cityList;
}

std::span<const char *const> streets()
{
    return streetList;
}

std::span<const char *const> comments()
{
    return commentList;
}

std::span<const char *const> phoneKinds()
{
    return phoneKindList;
}

std::span<const char *const> mobileCodes()
{
    return mobileCodeList;
}

// Searches all 13 devices one by one with strcmp and returns the first exact byte match. A label
// must therefore match case, spaces and punctuation exactly. The event writer calls it only in its
// constructor, never per event.
int deviceIndex(const char *label)
{
    for (std::size_t i = 0; i < std::size(deviceList); ++i) {
        if (std::strcmp(deviceList[i].label, label) == 0)
            return static_cast<int>(i);
    }
    // A label that matches nothing throws std::runtime_error with the label appended, instead of
    // returning a sentinel.
    throw std::runtime_error(std::string("unknown device ") + label);
}

} // namespace acsdemo

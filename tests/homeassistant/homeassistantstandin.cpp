/*
 * Checks device discovery payloads against a table of rules, and answers questions about what a
 * subscriber on the test broker has recorded. A payload first has its abbreviated keys written
 * out, and the checks then look at full names alone. The lookups keep no state of their own: they
 * search the recorded messages anew at each call, newest first, so they follow whatever arrives or
 * is cleared. The discovery is found by the form of its topic, parsed and written out, and the
 * options and state topics are read from that result. Until a discovery has arrived these give
 * empty answers, so a test waits for it before relying on them.
 */
#include "homeassistantstandin.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>

namespace {

// From the MQTT integration page's tables of abbreviations: those a payload of this kind may
// use. Device and origin mappings have tables of their own.
const QHash<QString, QString> kAbbreviations = {
    {"avty_t", "availability_topic"},
    {"cmd_t", "command_topic"},
    {"cmps", "components"},
    {"dev", "device"},
    {"dev_cla", "device_class"},
    {"ent_cat", "entity_category"},
    {"evt_typ", "event_types"},
    {"ic", "icon"},
    {"ops", "options"},
    {"o", "origin"},
    {"p", "platform"},
    {"pl_avail", "payload_available"},
    {"pl_not_avail", "payload_not_available"},
    {"pl_off", "payload_off"},
    {"pl_on", "payload_on"},
    {"pl_prs", "payload_press"},
    {"stat_t", "state_topic"},
    {"uniq_id", "unique_id"},
    {"unit_of_meas", "unit_of_measurement"},
};
// Kept apart from the table above because the same short key is looked up by where it stands: "sw"
// is written out in the device and origin mappings, and left as it is in a component.
const QHash<QString, QString> kDeviceAbbreviations = {
    {"ids", "identifiers"}, {"mf", "manufacturer"}, {"mdl", "model"},
    {"sw", "sw_version"},   {"hw", "hw_version"},   {"sn", "serial_number"},
};
// The origin shares "sw" with the device but has "url" besides, which is left alone elsewhere.
const QHash<QString, QString> kOriginAbbreviations = {{"sw", "sw_version"}, {"url", "support_url"}};

// Writes out the keys of one level; nested objects are copied as they are, and the caller expands
// them with the table that fits.
QJsonObject expanded(const QJsonObject &object, const QHash<QString, QString> &table)
{
    QJsonObject result;
    // A key the table does not know stands for itself, so payloads written in full pass through
    // unchanged. If a short key and its full name are both given, the one visited later replaces
    // the other.
    for (auto it = object.begin(); it != object.end(); ++it)
        result.insert(table.value(it.key(), it.key()), it.value());
    return result;
}

// Per platform: the options its documentation page marks required, besides platform itself
// (and unique_id, which device-based discovery requires of every entity).
struct PlatformRule
{
    QString platform;
    // Each option listed here is checked as a topic, so only topics belong in the list. An event's
    // event_types and a select's options are required as well, but are lists of strings and have
    // checks of their own in discoveryProblems().
    QStringList required;
    QStringList deviceClasses; // those the checks below let it have
};

// A platform that is not in this table is reported as a problem. An empty last list, as for text
// and select, means that any device_class given is one too.
const QList<PlatformRule> kRules = {
    {"switch", {"command_topic"}, {"outlet", "switch"}},
    {"sensor", {"state_topic"}, {"timestamp", "duration", "enum"}},
    {"number", {"command_topic"}, {"duration"}},
    {"button", {"command_topic"}, {"identify", "restart", "update"}},
    {"binary_sensor", {"state_topic"}, {"problem"}},
    {"event", {"state_topic"}, {"button", "doorbell", "motion"}},
    {"text", {"command_topic"}, {}},
    {"select", {"command_topic"}, {}},
};

// The units a duration may have, by the sensor and number pages' list of device classes.
const QStringList kDurationUnits = {"d", "h", "min", "s", "ms"};

// Those whose state Home Assistant reads from the topic alone; a config category is refused
// for them, as it is for every entity that only shows.
const QStringList kReadOnly = {"sensor", "binary_sensor", "event"};

// True for an array with at least one entry whose entries are all strings with something in them.
// The empty array is turned away first, since all_of would be true for it.
bool nonEmptyStrings(const QJsonValue &value)
{
    if (!value.isArray() || value.toArray().isEmpty())
        return false;
    // Held in a variable so that begin() and end() belong to the same array; two calls of
    // toArray() would give iterators of two temporaries.
    const QJsonArray array = value.toArray();
    return std::all_of(array.begin(), array.end(), [](const QJsonValue &item) {
        return item.isString() && !item.toString().isEmpty();
    });
}

// A topic that can be published to: + and # are wildcards in MQTT and may stand in subscriptions
// only. A missing option is no string and so fails here too.
bool isTopic(const QJsonValue &value)
{
    const QString text = value.toString();
    return value.isString() && !text.isEmpty() && !text.contains('+') && !text.contains('#');
}

} // namespace

// The root has to be expanded first: "dev", "o" and "cmps" are found under their full names only
// after that. A mapping that is missing comes out as an empty object, which the checks then report
// as lacking its keys.
QJsonObject expandedDiscovery(const QJsonObject &payload)
{
    QJsonObject root = expanded(payload, kAbbreviations);
    root.insert("device", expanded(root.value("device").toObject(), kDeviceAbbreviations));
    root.insert("origin", expanded(root.value("origin").toObject(), kOriginAbbreviations));
    QJsonObject components;
    const QJsonObject given = root.value("components").toObject();
    // The component's own key, such as "channel1", is a free name and is not looked up in the
    // table; only the options below it are.
    for (auto it = given.begin(); it != given.end(); ++it)
        components.insert(it.key(), expanded(it.value().toObject(), kAbbreviations));
    root.insert("components", components);
    return root;
}

// Gathers the problems of the whole payload instead of stopping at the first, each led by the
// component's key or the part it concerns, so that a failed comparison shows them together.
QStringList discoveryProblems(const QJsonObject &payload)
{
    QStringList problems;
    // A payload that is already written out may be passed as well: expanding it again changes
    // nothing.
    const QJsonObject root = expandedDiscovery(payload);
    const QJsonObject device = root.value("device").toObject();
    // The device mapping: at least one of identifiers and connections, and a name.
    const QJsonValue ids = device.value("identifiers");
    // Identifiers may be one string or a list, but not empty. Connections are looked at for their
    // presence alone.
    if (!(ids.isString() && !ids.toString().isEmpty()) &&
        !(ids.isArray() && !ids.toArray().isEmpty()) && !device.contains("connections"))
        problems << "device: no identifiers or connections";
    if (device.value("name").toString().isEmpty())
        problems << "device: no name";
    if (root.value("origin").toObject().value("name").toString().isEmpty())
        problems << "origin: no name";
    if (root.contains("availability_topic") && !isTopic(root.value("availability_topic")))
        problems << "availability_topic is no topic";

    const QJsonObject components = root.value("components").toObject();
    if (components.isEmpty())
        problems << "no components";
    for (auto it = components.begin(); it != components.end(); ++it) {
        const QString key = it.key();
        const QJsonObject component = it.value().toObject();
        const QString platform = component.value("platform").toString();
        const auto rule = std::find_if(kRules.begin(), kRules.end(), [&](const PlatformRule &r) {
            return r.platform == platform;
        });
        if (rule == kRules.end()) {
            problems << key + ": platform " + platform;
            // Without a rule there is nothing to hold the other options against, so the rest of
            // this component is skipped.
            continue;
        }
        if (component.value("unique_id").toString().isEmpty())
            problems << key + ": no unique_id";
        for (const QString &option : rule->required) {
            if (!isTopic(component.value(option)))
                problems << key + ": no " + option;
        }
        // Covers topics the platform does not require, such as a switch's state_topic. A required
        // one that is malformed is told twice: command_topic "a/#" on a switch gives "no
        // command_topic" and "command_topic is no topic".
        for (const char *topic : {"state_topic", "command_topic"}) {
            if (component.contains(topic) && !isTopic(component.value(topic)))
                problems << key + ": " + topic + " is no topic";
        }
        if (component.contains("device_class") &&
            !rule->deviceClasses.contains(component.value("device_class").toString()))
            problems << key + ": device_class " + component.value("device_class").toString();
        if (component.contains("entity_category")) {
            const QString category = component.value("entity_category").toString();
            if (category != "config" && category != "diagnostic")
                problems << key + ": entity_category " + category;
            else if (category == "config" && kReadOnly.contains(platform))
                problems << key + ": entity_category config on a " + platform;
        }
        // "mdi:water-pump" passes; capital letters, another icon set or a bare "mdi:" do not.
        if (component.contains("icon") &&
            !component.value("icon").toString().contains(QRegularExpression("^mdi:[a-z0-9-]+$")))
            problems << key + ": icon " + component.value("icon").toString();
        if (platform == "event" && !nonEmptyStrings(component.value("event_types")))
            problems << key + ": no event_types";
        // An enum sensor lists its states and has no unit.
        if (platform == "sensor" && component.value("device_class").toString() == "enum" &&
            (!nonEmptyStrings(component.value("options")) ||
             component.contains("unit_of_measurement")))
            problems << key + ": enum options";
        if (platform == "sensor" && component.contains("options") &&
            component.value("device_class").toString() != "enum")
            problems << key + ": options without enum";
        if (platform == "number") {
            // min 1 and max 100 are the defaults, step at least 0.001.
            const double min = component.value("min").toDouble(1);
            const double max = component.value("max").toDouble(100);
            const double step = component.value("step").toDouble(1);
            // Written as !(min < max) so that equal limits fail too. A number that gives only max
            // 0.5 fails, since its min is then 1.
            if (!(min < max) || step < 0.001)
                problems << key + ": range";
            const QString mode = component.value("mode").toString("auto");
            if (mode != "auto" && mode != "box" && mode != "slider")
                problems << key + ": mode " + mode;
        }
        // A missing unit reads as an empty string, which is not in the list, so a duration without
        // a unit is a problem.
        if (component.value("device_class").toString() == "duration" &&
            !kDurationUnits.contains(component.value("unit_of_measurement").toString()))
            problems << key + ": duration unit";
        if (platform == "text") {
            // min 0 and max 255, the longest state Home Assistant keeps.
            const int min = component.value("min").toInt(0);
            const int max = component.value("max").toInt(255);
            // Equal limits are allowed here, unlike for a number: they ask for a text of exactly
            // that length.
            if (min < 0 || max > 255 || min > max)
                problems << key + ": length";
            const QString mode = component.value("mode").toString("text");
            if (mode != "text" && mode != "password")
                problems << key + ": mode " + mode;
        }
        // A select lists its options, and shows no state outside them.
        if (platform == "select" && !nonEmptyStrings(component.value("options")))
            problems << key + ": no options";
    }
    return problems;
}

HomeAssistantStandIn::HomeAssistantStandIn(quint16 port, const QString &clientId,
                                           const QString &prefix)
    : m_prefix(prefix), m_client(port, clientId)
{
}

// Searches from the end, so the newest message on the topic wins; the result is a copy and stays
// valid after clear().
std::optional<HomeAssistantStandIn::Message>
HomeAssistantStandIn::latest(const QString &topic) const
{
    const QList<Message> all = messages();
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        if (it->topic == topic)
            return *it;
    }
    return std::nullopt;
}

// An empty result means either no message or one with an empty payload; latest() tells the two
// apart.
QByteArray HomeAssistantStandIn::payload(const QString &topic) const
{
    const std::optional<Message> message = latest(topic);
    return message ? message->payload : QByteArray();
}

QString HomeAssistantStandIn::discoveryTopic() const
{
    const QList<Message> all = messages();
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        // Four levels, as in homeassistant/device/<id>/config: the count holds for a prefix of a
        // single level.
        const QStringList levels = it->topic.split('/');
        if (it->topic.startsWith(m_prefix + "/device/") && levels.size() == 4 &&
            levels.last() == "config")
            return it->topic;
    }
    return {};
}

std::optional<QJsonObject> HomeAssistantStandIn::discovery() const
{
    const QString topic = discoveryTopic();
    if (topic.isEmpty())
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(payload(topic));
    // A discovery that was cleared has an empty payload, which parses to no object, so it counts
    // as none.
    if (!document.isObject())
        return std::nullopt;
    return expandedDiscovery(document.object());
}

QStringList HomeAssistantStandIn::stateTopics() const
{
    QStringList topics;
    if (const std::optional<QJsonObject> found = discovery()) {
        const QJsonObject components = found->value("components").toObject();
        for (auto it = components.begin(); it != components.end(); ++it) {
            // Left out because they have nothing to show until a switching has happened, so that a
            // test can wait for a message on each topic returned.
            if (it.value().toObject().value("platform").toString() == "event" ||
                it.key().endsWith("_last_on") || it.key().endsWith("_outcome"))
                continue;
            // A component that only takes commands, such as a button, has no state topic and adds
            // nothing.
            const QString topic = it.value().toObject().value("state_topic").toString();
            if (!topic.isEmpty())
                topics << topic;
        }
        topics << found->value("availability_topic").toString();
    }
    return topics;
}

// A missing discovery, component or option each end in an empty string. Going through a variant
// lets numbers be read as text too.
QString HomeAssistantStandIn::option(const QString &component, const QString &key) const
{
    const std::optional<QJsonObject> found = discovery();
    return found ? found->value("components")
                       .toObject()
                       .value(component)
                       .toObject()
                       .value(key)
                       .toVariant()
                       .toString()
                 : QString();
}

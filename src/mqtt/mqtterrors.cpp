/*
 * Maps three separate number ranges to Swedish reasons: libmosquitto's result codes, the system's
 * errno and the broker's CONNACK codes. connectionErrorText() is the entry for a result code and
 * goes on to the errno table only when the library says the cause is a system error. refusalText()
 * stands apart, for the answer to a connection attempt. The texts are fragments without a final
 * full stop, as callers build them into longer ones, and each table has a default, so no code is
 * left without a text.
 */
#include "mqtterrors.h"

#include <mosquitto.h>

#include <cerrno>
#include <cstring>

namespace mqtt {
namespace {

std::string systemErrorText(int error)
{
    switch (error) {
    // An errno of 0 names no error, and strerror() would describe it as a success.
    case 0:
        return "okänt systemfel";
    case ECONNREFUSED:
        return "ingen broker tar emot förbindelser där (anslutningen nekades)";
    case ETIMEDOUT:
        return "inget svar inom tidsgränsen";
    case EHOSTUNREACH:
        return "datorn går inte att nå";
    case ENETUNREACH:
        return "nätverket går inte att nå";
    case ENETDOWN:
        return "nätverket är nere";
    case ECONNRESET:
        return "förbindelsen återställdes av andra sidan";
    case EPIPE:
        return "förbindelsen stängdes av andra sidan";
    case ECONNABORTED:
        return "förbindelsen avbröts";
    case EADDRNOTAVAIL:
        return "adressen går inte att använda";
    // The limit of the process and that of the whole system share one text.
    case EMFILE:
    case ENFILE:
        return "för många öppna filer";
    // On Linux, errno 13 gives "systemfel 13 (Permission denied)"; the part in brackets is not
    // Swedish unless the locale makes it so.
    default:
        // The system's own text is better than none.
        return std::string("systemfel ") + std::to_string(error) + " (" + std::strerror(error) +
               ")";
    }
}

} // namespace

// errnoValue matters only for MOSQ_ERR_ERRNO and keepAliveSeconds only for MOSQ_ERR_KEEPALIVE. The
// errno must be the one left by the failed call, saved before another call can overwrite it.
std::string connectionErrorText(int mosquittoError, int errnoValue, int keepAliveSeconds)
{
    switch (mosquittoError) {
    case MOSQ_ERR_NOMEM:
        return "minnet tog slut";
    case MOSQ_ERR_PROTOCOL:
        return "brokern bröt mot MQTT-protokollet";
    case MOSQ_ERR_INVAL:
        return "ogiltiga uppgifter för förbindelsen";
    case MOSQ_ERR_NO_CONN:
        return "ingen förbindelse";
    case MOSQ_ERR_CONN_REFUSED:
        return "brokern nekade förbindelsen";
    case MOSQ_ERR_NOT_FOUND:
        return "något som behövdes fanns inte";
    case MOSQ_ERR_CONN_LOST:
        return "brokern stängde förbindelsen";
    // Says little by itself; connectionEndText() uses it only when the library left no error line
    // of its own.
    case MOSQ_ERR_TLS:
        return "TLS-fel";
    case MOSQ_ERR_PAYLOAD_SIZE:
        return "ett meddelande var för stort";
    case MOSQ_ERR_NOT_SUPPORTED:
        return "något som behövdes stöds inte";
    case MOSQ_ERR_AUTH:
        return "inloggningen misslyckades";
    case MOSQ_ERR_ACL_DENIED:
        return "brokern nekade åtkomst";
    case MOSQ_ERR_UNKNOWN:
        return "okänt fel i MQTT-biblioteket";
    case MOSQ_ERR_ERRNO:
        return systemErrorText(errnoValue);
    case MOSQ_ERR_EAI:
        return "namnet gick inte att slå upp";
    case MOSQ_ERR_PROXY:
        return "fel i proxyn";
    case MOSQ_ERR_MALFORMED_UTF8:
        return "brokern skickade text som inte är giltig UTF-8";
    case MOSQ_ERR_KEEPALIVE:
        return "brokern svarade inte på livstecken inom " + std::to_string(keepAliveSeconds) + " s";
    case MOSQ_ERR_LOOKUP:
        return "namnuppslagningen misslyckades";
    case MOSQ_ERR_MALFORMED_PACKET:
        return "brokern skickade ett felaktigt paket";
    case MOSQ_ERR_DUPLICATE_PROPERTY:
        return "brokern skickade en egenskap två gånger";
    case MOSQ_ERR_TLS_HANDSHAKE:
        return "TLS-handskakningen misslyckades";
    // The level is fixed in the text, which fits the will's QoS 1 but would mislead for a QoS 2
    // publish.
    case MOSQ_ERR_QOS_NOT_SUPPORTED:
        return "brokern stöder inte QoS 1";
    case MOSQ_ERR_OVERSIZE_PACKET:
        return "ett paket var större än brokern tar emot";
    case MOSQ_ERR_OCSP:
        return "certifikatets återkallningskontroll (OCSP) misslyckades";
    case MOSQ_ERR_TIMEOUT:
        return "tidsgränsen gick ut";
    case MOSQ_ERR_RETAIN_NOT_SUPPORTED:
        return "brokern stöder inte sparade meddelanden";
    case MOSQ_ERR_TOPIC_ALIAS_INVALID:
        return "ogiltigt topic-alias";
    case MOSQ_ERR_ADMINISTRATIVE_ACTION:
        return "brokerns administratör kopplade bort klienten";
    case MOSQ_ERR_ALREADY_EXISTS:
        return "finns redan";
    // Success has no case either: 0 would come out as "fel 0 i MQTT-biblioteket", so ask only
    // about failures.
    default:
        return "fel " + std::to_string(mosquittoError) + " i MQTT-biblioteket";
    }
}

// Takes the return code of an MQTT 3.1.1 CONNACK, not a libmosquitto result. The numbers overlap:
// 5 here is a client without authorisation, while MOSQ_ERR_CONN_REFUSED is also 5.
std::string refusalText(int connackCode)
{
    switch (connackCode) {
    case 1:
        return "brokern nekade förbindelsen: den godtar inte MQTT 3.1.1";
    case 2:
        return "brokern nekade förbindelsen: den godtar inte klient-id:t (client_id)";
    case 3:
        return "brokern nekade förbindelsen: den tar inte emot några just nu";
    case 4:
        return "brokern nekade inloggningen: fel användarnamn eller lösenord";
    case 5:
        return "brokern nekade inloggningen: klienten är inte behörig";
    // Code 0 means accepted, yet would be worded as a refusal here, so callers must sort it out
    // first.
    default:
        return "brokern nekade förbindelsen med svarskod " + std::to_string(connackCode);
    }
}

} // namespace mqtt

#include "settings/settings.h"

#include "nivra_config.h"
#include "platform/profiles.h"

namespace nivra {

Settings ReadSettings(Profiles& profiles, const std::string& path)
{
    auto read = [&](const char* key, const char* fallback) { return profiles.Read(path, "Settings", key, fallback); };
    Settings settings;
    settings.updateServer = read("UpdateServer", NIVRA_DEFAULT_UPDATE_SERVER);
    settings.standaloneServer = read("StandaloneServer", NIVRA_DEFAULT_STANDALONE_SERVER);
    settings.databasePassword = read("DatabasePassword", NIVRA_DEFAULT_DATABASE_PASSWORD);
    settings.contentDatabaseDsn = read("ContentDatabaseDsn", "");
    return settings;
}

std::string UpdateServerBaseUrl(const Settings& settings, const char* folder)
{
    return "http://" + settings.updateServer + ":9000/" + folder;
}

std::string StandaloneServerBaseUrl(const Settings& settings)
{
    return "http://" + settings.standaloneServer + "/ZenfarUSB/";
}

}  // namespace nivra

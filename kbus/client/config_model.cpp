#include "kbus/client/config_model.h"

#include "kbus/client/bus_log.h"
#include "kbus/client/error_codes.h"
#include "kbus/client/registry.h"
#include "kbus/client/text_helpers.h"
#include "platform/paths.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <fstream>
#include <stdexcept>

namespace KBUS {

namespace {
// A failed check: its text is logged and the parse returns 10.
struct CheckFailed {
  std::string text;
};

std::string value(const boost::property_tree::ptree& tree, const char* path) {
  std::string v = tree.get_child(path).data();  // throws when missing
  trim(v);
  return v;
}

std::string required(const boost::property_tree::ptree& tree, const char* path,
                     const char* emptyText, const std::string& file) {
  std::string v = value(tree, path);
  if (v.empty()) throw CheckFailed{kfmt(emptyText, file)};
  return v;
}
}  // namespace

ConfigModelService::ConfigModelService(const std::string& path) : path_(path) {
  model_.configFilePath = path;
}

int ConfigModelService::parse() {
  if (parsed_) {
    busLogF(kLogInfo, "配置文件[%1%]已经解析过，无需再解析了(ConfigModelService::parse)", path_);
    return KBUS_OK;
  }
  if (!fileExists(path_)) {
    busLogF(kLogError, "配置文件[%1%]不存在", path_);
    return KBUS_ERR_CONFIG_MISSING;
  }
  ConfigModel m;
  m.configFilePath = path_;
  try {
    boost::property_tree::ptree tree;
    std::ifstream in(platform::to_slash(path_));
    if (!in) throw std::runtime_error("cannot open the file");
    boost::property_tree::read_xml(in, tree);

    m.sdkName = value(tree, "sdk.name");
    busLogF(kLogInfo, "sdk:%1%", m.sdkName);
    if (m.sdkName.empty()) throw CheckFailed{kfmt("配置文件[%1%]格式不正确，SDK名为空", path_)};
    m.sdkVersion = required(tree, "sdk.version", "配置文件[%1%]格式不正确，SDK版本号为空", path_);
    m.portIniFolder = value(tree, "port.ini");
    m.serverAddr = required(tree, "connector.serverAddr", "配置文件[%1%]格式不正确，服务器地址为空", path_);
    m.serverPort = static_cast<uint16_t>(
        toInt(required(tree, "connector.serverPort", "配置文件[%1%]格式不正确，服务器端口为空", path_)));
    m.loginName = required(tree, "login.username", "配置文件[%1%]格式不正确，账号为空", path_);
    m.loginPassword = required(tree, "login.password", "配置文件[%1%]格式不正确，密码为空", path_);
    m.clientId = required(tree, "login.clientId", "配置文件[%1%]格式不正确，用户ID为空", path_);
    // The application-exit mode is optional: missing or not a number means off.
    try {
      m.appExitMode = toInt(value(tree, "appExit.value"));
    } catch (const std::exception&) {
      m.appExitMode = 0;
    }
    m.registryPath1 = required(tree, "registry.path1", "配置文件[%1%]格式不正确，注册表路径为空", path_);
    m.registryPath2 = required(tree, "registry.path2", "配置文件[%1%]格式不正确，注册表路径为空", path_);
    int keepAlive = toInt(required(tree, "keep_alive.value", "配置文件[%1%]格式不正确，心跳间隔为空", path_));
    m.keepAliveInterval = keepAlive <= 0 ? 5 : keepAlive;
    m.logPrintLevel = toInt(value(tree, "log.print"));
    m.logReportLevel = toInt(value(tree, "log.report"));
  } catch (const CheckFailed& failed) {
    busLog(kLogError, failed.text);
    return KBUS_ERR_CONFIG_FORMAT;
  } catch (const std::exception& e) {
    busLogF(kLogError, "配置文件[%1%]格式不正确，错误原因：%2%", path_, e.what());
    return KBUS_ERR_CONFIG_FORMAT;
  }
  model_ = m;
  parsed_ = true;
  return KBUS_OK;
}

namespace {
int registryPort(ConfigModel& config, const std::string& path) {
  config.brokerPort = 65535;
  CRegistry registry(parseRootKey(path));
  if (!registry.open(registrySubKey(path))) {
    busLogF(kLogDebug, "配置文件[%1%]打开注册表[%2%]不正确，", config.configFilePath, path);
    return -1;
  }
  int value = 0;
  if (!registry.readDword("mq_listen_port", value)) {
    busLogF(kLogDebug, "配置文件[%1% : %2%]获取服务器端口[%3%]不正确，", config.configFilePath, path,
            config.brokerPort);
    return -1;
  }
  config.brokerPort = static_cast<uint16_t>(value & 0xffff);
  busLogF(kLogDebug, "配置文件[%1% : %2%]获取服务器端口[%3%]成功", config.configFilePath, path,
          config.brokerPort);
  return config.brokerPort;
}
}  // namespace

std::string portIniPath(const ConfigModel& config) {
  return platform::appdata_dir() + "/" + platform::to_slash(config.portIniFolder) + "/vzt.ini";
}

int getBrokerPort(ConfigModel& config) {
  config.brokerPort = 65535;
  if (registryPort(config, config.registryPath1) != -1) return config.brokerPort;
  if (registryPort(config, config.registryPath2) != -1) return config.brokerPort;
  const std::string ini = portIniPath(config);
  if (!fileExists(ini)) {
    busLogF(kLogError, "配置文件【%1%】不存在", ini);
    return -1;
  }
  int port = readIniInt(ini, "mq", "mq_listen_port", -1);
  busLogF(kLogInfo, "配置文件【vzt.ini】获取mq监听端口[%1%]正确", port);
  return port;
}

}  // namespace KBUS

#include "kbus/broker/broker_config.h"

#include <exception>
#include <sstream>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include "kbus/broker/broker_log.h"
#include "kbus/client/error_codes.h"
#include "kbus/client/text_helpers.h"
#include "platform/paths.h"

namespace kbusd {
namespace {

namespace pt = boost::property_tree;

std::string readText(const pt::ptree& tree, const char* path) {
  std::string value = tree.get<std::string>(pt::ptree::path_type(path, '/'));
  trim(value);
  return value;
}

int readInt(const pt::ptree& tree, const char* path) { return toInt(readText(tree, path)); }

// Optional positive limit; absent keeps the default, anything else must be >= 1.
void readLimit(const pt::ptree& tree, const char* path, std::size_t& out) {
  auto node = tree.get_child_optional(pt::ptree::path_type(path, '/'));
  if (!node) return;
  std::string text = node->data();
  trim(text);
  int value = toInt(text);
  if (value < 1) throw pt::ptree_bad_data(std::string(path) + " must be at least 1", text);
  out = static_cast<std::size_t>(value);
}

}  // namespace

int readBrokerConfig(const std::string& path, BrokerConfigModel& out) {
  if (!fileExists(path)) {
    busLogF(kLogError, "配置文件[%1%]不存在，消息服务无法启动", path);
    return KBUS_ERR_CONFIG_MISSING;
  }
  try {
    pt::ptree tree;
    pt::read_xml(platform::to_slash(path), tree);
    BrokerConfigModel model;
    model.configPath = path;
    model.acceptorPort = readInt(tree, "acceptor/port");
    model.acceptorUse = readInt(tree, "acceptor/use") != 0;
    model.portIniFolder = readText(tree, "port/ini");
    model.loginUsername = readText(tree, "login/username");
    model.loginPassword = readText(tree, "login/password");
    model.mutexName = readText(tree, "mutex/name");
    model.registryPath1 = readText(tree, "registry/path1");
    model.registryPath2 = readText(tree, "registry/path2");
    model.logPrint = readInt(tree, "log/print");
    model.logReport = readInt(tree, "log/report");
    readLimit(tree, "limits/sendQueue", model.sendQueueLimit);
    readLimit(tree, "limits/retained", model.retainedLimit);
    out = model;
    return KBUS_OK;
  } catch (const pt::ptree_bad_path& e) {
    busLogF(kLogError, "配置文件[%1%]格式不正确，错误原因：%2%", path, e.what());
  } catch (const pt::ptree_bad_data& e) {
    busLogF(kLogError, "配置文件[%1%]格式不正确，错误原因：%2%", path, e.what());
  } catch (const std::exception& e) {
    busLogF(kLogError, "配置文件[%1%]发生了未知错误，错误原因：%2%", path, e.what());
  }
  return KBUS_ERR_CONFIG_FORMAT;
}

GlobalCache* GlobalCache::instance() {
  static GlobalCache cache;
  return &cache;
}

int GlobalCache::load() { return loadFrom(platform::program_dir() + "/config/config.xml"); }

int GlobalCache::loadFrom(const std::string& path) {
  BrokerConfigModel model;
  int result = readBrokerConfig(path, model);
  if (result == KBUS_OK) model_ = model;
  return result;
}

}  // namespace kbusd

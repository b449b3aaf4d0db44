#include "kbus/client/global_cache.h"

#include "kbus/client/bus_log.h"
#include "kbus/client/error_codes.h"

#include <sstream>
#include <thread>

namespace KBUS {

GlobalCache& GlobalCache::instance() {
  // Never destroyed: library threads may still read it while the process exits.
  static GlobalCache* cache = new GlobalCache();
  return *cache;
}

int GlobalCache::init(const std::string& path) {
  std::lock_guard<std::mutex> lock(initMutex_);
  std::ostringstream tid;
  tid << std::this_thread::get_id();
  busLogF(kLogInfo, "调用GlobalCache::init的线程ID : %1%", tid.str());
  if (parsed_.load()) {
    busLogF(kLogError, "配置文件[%1%]已经解析过，无需再解析了(GlobalCache::init)", path);
    return KBUS_OK;
  }
  ConfigModelService service(path);
  int result = service.parse();
  if (result != KBUS_OK) return result;
  {
    std::lock_guard<std::mutex> configLock(configMutex_);
    config_ = service.model();
  }
  parsed_.store(true);
  return KBUS_OK;
}

ConfigModel GlobalCache::configuration(const std::string& path) {
  if (!parsed_.load()) {
    busLogF(kLogError, "配置文件[%1%]应该先初始化，(GlobalCache::getConfigModel)", path);
    init(path);
  }
  std::lock_guard<std::mutex> lock(configMutex_);
  return config_;
}

void GlobalCache::setConfiguration(const ConfigModel& config) {
  std::lock_guard<std::mutex> lock(configMutex_);
  config_ = config;
}

void GlobalCache::setLogin(const std::string& serverAddr, int port, const std::string& loginName,
                           const std::string& loginPassword, const std::string& clientId) {
  std::lock_guard<std::mutex> lock(configMutex_);
  config_.serverAddr = serverAddr;
  config_.serverPort = static_cast<uint16_t>(port);
  config_.loginName = loginName;
  config_.loginPassword = loginPassword;
  config_.clientId = clientId;
}

std::string GlobalCache::clientId() {
  if (!parsed_.load()) return configuration().clientId;
  std::lock_guard<std::mutex> lock(configMutex_);
  return config_.clientId;
}

int GlobalCache::appExitMode() {
  if (!parsed_.load()) return configuration().appExitMode;
  std::lock_guard<std::mutex> lock(configMutex_);
  return config_.appExitMode;
}

KBKeepAliveManager& KBKeepAliveManager::instance() {
  static KBKeepAliveManager* manager = new KBKeepAliveManager();
  return *manager;
}

}  // namespace KBUS

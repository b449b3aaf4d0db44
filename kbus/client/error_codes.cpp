#include "kbus/client/error_codes.h"

namespace KBUS {

namespace {
const char* const kTexts[] = {
    "正确",
    "打开异步接收器失败，请确认侦听端口是否被占用",
    "网络异常",
    "发送消息失败",
    "设置套接字选项失败",
    "打开读流失败",
    "打开写流失败",
    "投递读请求失败",
    "启动消息服务器失败",
    "配置文件不存在",
    "配置文件格式不正确",
    "输入缓冲区空间不足",
    "从输入缓冲区获取数据失败",
    "消息格式不正确",
    "用户名或密码不正确",
    "缓冲无数据",
    "即将关闭连接",
    "初始化ACE库失败",
    "打开异步连接器失败",
    "异步连接器连接失败，请确认服务器地址和端口",
    "请求失败",
    "连接还未建立",
    "对象已存在",
    "客户端ID不能为空",
    "反馈消息格式不合法",
};
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == 25, "codes 0..24");
}  // namespace

std::string getErrorText(int code) {
  if (code < 0 || code > 24) return "错误编码号超出范围";
  return kTexts[code];
}

}  // namespace KBUS

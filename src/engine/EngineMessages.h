// The message texts of the engine's errors, in one place; "%s" stands for the
// name concerned (FormatMessage fills it in).
#pragma once

namespace engine::msg {

// Opening, locking and coding a database file.
inline constexpr char kCannotOpen[] = "不能打开文件 %s";
inline constexpr char kInvalidFile[] = "数据库文件“%s”是一个无效的 TinyDB";
inline constexpr char kVersion100[] = "Version 1.00 不兼容";
inline constexpr char kVersionTooHigh[] = "数据库文件的版本太高";
inline constexpr char kInvalidDbName[] = "无效的数据库名称“%s”";
// The file and the structure that could not be read.
inline constexpr char kFileDamaged[] = "数据库文件“%s”已损坏：无法读取%s";
inline constexpr char kLockTimeout[] = "等待解锁超时";
inline constexpr char kCompressNotFound[] = "压缩算法模块“%s”未找到";
inline constexpr char kEncryptNotFound[] = "加密算法模块“%s”未找到";
inline constexpr char kNoAlgo[] = "常规错误";

// Creating and deleting tables and indexes.
inline constexpr char kInvalidTableName[] = "无效的表名“%s”";
inline constexpr char kTooManyFields[] = "字段太多";
inline constexpr char kFieldNameRequired[] = "需要字段名";
inline constexpr char kUnsupportedType[] = "字段“%s”是一个不支持的类型";
inline constexpr char kInvalidFieldName[] = "无效的字段名“%s”";
inline constexpr char kInvalidFieldSize[] = "无效的字段大小";
inline constexpr char kDuplicateFieldName[] = "重复的字段名“%s”";
inline constexpr char kDuplicateAutoInc[] = "重复的 AutoInc 字段";
inline constexpr char kTooManyTables[] = "表太多";
inline constexpr char kDuplicateTableName[] = "重复的表名“%s”";
inline constexpr char kTableNotFound[] = "表“%s”未找到";
inline constexpr char kInvalidIndexName[] = "无效的索引名称“%s”";
inline constexpr char kTooManyIndexes[] = "索引太多";
inline constexpr char kDuplicateIndexName[] = "重复的索引名称“%s”";
inline constexpr char kDuplicatePrimary[] = "重复的主索引";
inline constexpr char kCreateIndexFailed[] = "创建索引失败";
inline constexpr char kFieldNotFound[] = "字段“%s”未找到";
inline constexpr char kBlobIndexField[] = "字段“%s”不能用于索引";

// Loading, reading and writing records.
inline constexpr char kBadTableNumber[] = "表的序号无效";
inline constexpr char kFieldDefsDamaged[] = "表“%s”的字段定义已损坏";
inline constexpr char kDamaged[] = "表“%s”的记录表或索引表已损坏";
inline constexpr char kBadRecordPosition[] = "记录位置无效";
inline constexpr char kBuffersDoNotFit[] = "字段缓冲区与表的字段不符";
inline constexpr char kUniqueViolation[] = "无效的唯一字段值“%s”";
inline constexpr char kAutoIncExhausted[] = "自动增量字段的值超出范围";
inline constexpr char kFileSizeLimit[] = "数据库文件已达到大小上限";
inline constexpr char kInvalidTypecast[] = "Invalid class typecast";

// Database components and sessions.
inline constexpr char kDatabaseNameMissing[] = "缺少数据库名称";
inline constexpr char kDuplicateDatabaseName[] = "重复的数据库名称“%s”";
inline constexpr char kInvalidSessionName[] = "无效的会话名称 %s";
inline constexpr char kSessionNameMissing[] = "缺少会话名称";
inline constexpr char kDuplicateSessionName[] = "重复的会话名称“%s”";
inline constexpr char kDatabaseOpen[] = "不能在一个打开的数据库上执行此操作";
inline constexpr char kSessionActive[] = "不能在一个活动的会话上执行此操作";
inline constexpr char kAutoSessionNameSet[] = "当 AutoSessionName 启用时不能修改 SessionName";
inline constexpr char kAutoSessionNameTwice[] =
    "不能启用窗体或数据模块上多个会话的 AutoSessionName 属性";
inline constexpr char kAutoSessionNameOther[] =
    "当会话“%s”启用了 AutoSessionName 时不能将会话添加到窗体或数据模块";
inline constexpr char kAccessDenied[] = "拒绝访问";
inline constexpr char kReadOnlyDatabase[] = "不能修改只读数据库";
// A process that did not give the engine its platform services.
inline constexpr char kNoServices[] = "The database engine has no platform services";

// Table datasets.
inline constexpr char kBookmarkNotFound[] = "书签未找到";
inline constexpr char kNoRecord[] = "没有记录";
// Blob data goes through blob streams, never through the record buffer.
inline constexpr char kBlobInRecordBuffer[] = "常规错误";
inline constexpr char kCircularDataLink[] = "不允许循环数据链";
inline constexpr char kNoActiveIndex[] = "当前没有激活的索引";

// Filter expressions; "%s" is the token found, in quotes, or kNothing at the end.
inline constexpr char kFilterEndedWrongly[] = "过滤表达式错误终止";
inline constexpr char kUnterminatedFieldName[] = "未终止的字段名";
inline constexpr char kUnterminatedString[] = "未终止的字符串常量";
// "%s" is the character itself.
inline constexpr char kInvalidFilterChar[] = "无效的过滤表达式字符：%s";
inline constexpr char kExpectedLParen[] = "需要 '(' 却发现 %s";
inline constexpr char kExpectedRParen[] = "需要 ')' 却发现 %s";
inline constexpr char kExpectedRParenOrComma[] = "需要 ')' 或 ',' 却发现 %s";
inline constexpr char kExpectedExpression[] = "需要表达式却发现 %s";
inline constexpr char kEmptyInList[] = "IN 谓语列表不能为空";
inline constexpr char kTypeMismatch[] = "表达式中类型不匹配";
inline constexpr char kNothing[] = "nothing";
// Nesting beyond what parsing and evaluation may recurse into.
inline constexpr char kFilterTooDeep[] = "过滤表达式嵌套过深";

}  // namespace engine::msg
